// The small dialog that asks for the size of a saved picture: width and height in pixels, the
// plot's size on screen to begin with.
#ifndef APP_ZQ7260FP_PICTURESIZEDIALOG_H
#define APP_ZQ7260FP_PICTURESIZEDIALOG_H

#include <QDialog>
#include <QSize>

class QSpinBox;

class zq7260fp_pictureSizeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit zq7260fp_pictureSizeDialog(const QSize &size, QWidget *parent = nullptr);

    QSize pictureSize() const;

    QSpinBox *widthBox;
    QSpinBox *heightBox;
};

#endif // APP_ZQ7260FP_PICTURESIZEDIALOG_H
