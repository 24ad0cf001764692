#include "zq_resources.h"

#include <QtGlobal>

// A static library's resources must be initialised explicitly, or the linker may drop them.
void zq_initResources()
{
    Q_INIT_RESOURCE(zq_resources);
}
