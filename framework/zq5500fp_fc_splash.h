// The splash picture of a card panel, composed from the card description's model number and texts.
#ifndef FRAMEWORK_ZQ5500FP_FC_SPLASH_H
#define FRAMEWORK_ZQ5500FP_FC_SPLASH_H

#include <QPixmap>

class QString;

class zq5500fp_splashLabel : public QPixmap
{
public:
    // Draws the title "Zentrix <model>", the description and the copyright notice over the
    // family's splash background, then the device picture of that model.
    zq5500fp_splashLabel(float scale, int margin, int model, bool hexModel, const QString &copyright,
                         const QString &description);
    ~zq5500fp_splashLabel() override;
};

#endif // FRAMEWORK_ZQ5500FP_FC_SPLASH_H
