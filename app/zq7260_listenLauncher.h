#ifndef APP_ZQ7260_LISTENLAUNCHER_H
#define APP_ZQ7260_LISTENLAUNCHER_H

#include <QStringList>

// How zq7260 becomes zq7260-listen, the program that serves the card to SCPI clients: it is
// looked for beside zq7260 (the build tree) and then where it is installed, and replaces this
// process with the same arguments and environment.
class zq7260_listenLauncher
{
public:
    // Where zq7260-listen is looked for, in order.
    static QStringList candidates();
    // Replaces this process with zq7260-listen and arguments argv (argv[0] is replaced). Returns
    // only when that failed, after saying so on standard error: then with the server's status for
    // a server that could not start (4).
    static int exec(char *argv[], bool json);
};

#endif // APP_ZQ7260_LISTENLAUNCHER_H
