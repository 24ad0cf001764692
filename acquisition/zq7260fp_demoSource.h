// The demo's stand-in for the card: the scans it counts while "running" and the data of a
// completed acquisition. Every input channel carries one full sine period over the acquisition,
// amplitudes nested by list position (the first 10 V, each further one 10/N V less); the ground
// channel is flat at 0 V and the reference channel flat at the selected reference voltage.
#ifndef ACQUISITION_ZQ7260FP_DEMOSOURCE_H
#define ACQUISITION_ZQ7260FP_DEMOSOURCE_H

#include <QVector>

struct zq7260fp_daqRecord;

class zq7260fp_demoSource
{
public:
    // Simulated scans of the running demo acquisition; process-wide, reset at each completion.
    static int demoScans;

    // One more simulated scan; true when the acquisition of scansAsked scans is then complete.
    static bool countScan(int scansAsked);
    // Writes the data of record's channels and scansAsked (kept within the buffer of
    // zq7260fp_card::ReadBufferValues doubles) into buffer, resets demoScans, and returns the
    // scans written.
    int fill(const zq7260fp_daqRecord &record, double *buffer);

private:
    // The sine over one period, for the scan count it was computed for.
    QVector<double> m_sines;
};

#endif // ACQUISITION_ZQ7260FP_DEMOSOURCE_H
