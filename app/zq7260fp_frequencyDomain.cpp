// The spectrum view's place in the panel: its switch and settings above the plot, its plot beside
// the time plot (one of the two shown), the acquisitions and hidden channels it follows, the picture and
// print of the view shown, and "Save Spectrum..." in the "Save..." menu.
#include "zq7260fp.h"

#include "zq7260fp_dataControls.h"
#include "zq7260fp_export.h"
#include "zq7260fp_plotTools.h"
#include "zq7260fp_plotView.h"
#include "zq7260fp_fftPlot.h"
#include "zq7260fp_fftView.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_app_util.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QPushButton>

void zq7260fp_App::buildSpectrumView(QBoxLayout *panelLayout)
{
    spectrumView = new zq7260fp_fftView(plot, autoscaleButton, this);
    // The switch above the plot; the spectrum's area in the time plot's place.
    const int at = panelLayout->indexOf(plot);
    panelLayout->insertWidget(at, spectrumView);
    panelLayout->insertWidget(at + 2, spectrumView->spectrumArea());
    zq5500fp_setHelp(spectrumView->spectrumPlot(),
                     tr("Displays the magnitude spectrum of each channel of the last acquisition, with a marker on "
                        "its highest peak"));

    zq7260fp_plotView *view = plotTools->view();
    spectrumView->setHiddenChannels(view->hiddenChannels());
    connect(view, &zq7260fp_plotView::hiddenChannelsChanged, spectrumView, &zq7260fp_fftView::setHiddenChannels);
    // The spectrum's legend shows and hides channels as the time plot's does, in both views.
    connect(spectrumView->spectrumPlot(), &zq7260fp_fftPlot::channelVisibilityRequested, view,
            &zq7260fp_plotView::setChannelVisible);
    connect(this, &zq7260fp_App::acquisitionCompleted, spectrumView,
            [this]() { spectrumView->acquisitionCompleted(lastAcquisition()); });
    connect(spectrumView, &zq7260fp_fftView::viewChanged, this,
            [this]() { dataCtl->setPlot(spectrumView->shownPlot()); });

    // With the entries that save the acquisition, before the menu's first separator.
    QAction *save = new QAction(tr("Save Spectrum..."), dataCtl->saveMenu);
    QAction *before = nullptr;
    for (QAction *action : dataCtl->saveMenu->actions()) {
        if (action->isSeparator()) {
            before = action;
            break;
        }
    }
    dataCtl->saveMenu->insertAction(before, save);
    const QString help = tr("Saves the spectrum of the last completed acquisition as a CSV file (one row per "
                            "frequency, one column per shown channel in the scale shown, the settings in '#' lines)");
    save->setToolTip(help);
    save->setStatusTip(help);
    save->setWhatsThis(help);
    save->setEnabled(false); // nothing to save before the first completion
    connect(this, &zq7260fp_App::acquisitionCompleted, save, [save]() { save->setEnabled(true); });
    connect(save, &QAction::triggered, this, [this]() {
        const QString name = zq7260fp_export::baseName(lastAcquisition().started) + QStringLiteral("-spectrum.csv");
        const QString path =
            dataCtl->askSaveName(zq7260fp_preferences::Save, dataCtl->windowTitle(tr("Save Spectrum")), name,
                                 {tr("CSV files (*.csv)"), tr("All files (*)")}, {QStringLiteral("csv")});
        if (path.isEmpty())
            return;
        QString error;
        if (!spectrumView->saveCsv(path, &error))
            showWarning(error);
    });
}
