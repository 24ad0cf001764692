#ifndef APP_ZQ7260FP_COUNTROOM_H
#define APP_ZQ7260FP_COUNTROOM_H

#include <QObject>
#include <QSet>
#include <QString>

class QLabel;

// The room of a count label: it keeps the width of the widest text the label has shown, so that
// a count that needs another width does not lay the row of controls out again. Measuring a text
// costs about a twentieth of a millisecond, at every tick and completion; a text measured once
// is within the room from then on, so it is measured only the first time it is shown, until the
// label's font or style changes. A child of its label.
class zq7260fp_countRoom : public QObject
{
    Q_OBJECT

public:
    // The label's room, made on first use.
    static zq7260fp_countRoom *of(QLabel *label);

    // Shows text on the label, its room widened to the text when it needs more.
    void show(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit zq7260fp_countRoom(QLabel *label);

    // The most texts remembered: a count that keeps changing starts over now and then.
    static constexpr int MaxTexts = 1024;

    QLabel *m_label;
    QSet<QString> m_measured; // texts whose width the room holds
};

#endif // APP_ZQ7260FP_COUNTROOM_H
