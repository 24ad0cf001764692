#include "zq5500fp_fc_opener.h"

#include "zq5500fp_app_util.h"
#include "zq5500fp_fc.h"

#include <zq5500.h>

#include <QByteArray>
#include <QMetaObject>
#include <QMutex>
#include <QObject>

#include <cstring>
#include <system_error>
#include <thread>

struct zq5500fp_fcOpener::Job
{
    zq5500fp_genFC *fc = nullptr; // null once the card description went
    QByteArray descriptor;        // Latin-1
    bool representable = false;   // Latin-1 carries the descriptor unchanged
    ViInt16 fcNumbers[zq5500fp_genFC::FcNumberCount] = {};
    QObject *receiver = nullptr; // told when the open returns; null once given up
    bool givenUp = false;
    bool finished = false;
    Outcome outcome;
    // The list of opens that have not returned.
    Job *previous = nullptr;
    Job *next = nullptr;
};

namespace {

// Guards every job and the list of running ones. Both are plain data that need no destructor,
// so an open that returns while the process ends finds them as they were.
QBasicMutex openerMutex;
zq5500fp_fcOpener::Job *runningJobs = nullptr;

void unlink(zq5500fp_fcOpener::Job *job)
{
    if (job->previous)
        job->previous->next = job->next;
    else if (runningJobs == job)
        runningJobs = job->next;
    if (job->next)
        job->next->previous = job->previous;
    job->previous = job->next = nullptr;
}

void run(const std::shared_ptr<zq5500fp_fcOpener::Job> &job)
{
    zq5500fp_genFC *fc = nullptr;
    {
        const QMutexLocker lock(&openerMutex);
        fc = job->fc;
    }
    ViStatus status = VI_ERROR_INV_RSRC_NAME;
    ViSession session = VI_NULL;
    // A descriptor that Latin-1 cannot carry would reach the driver altered, so it is refused as
    // an invalid resource name instead.
    if (fc && job->representable)
        status = fc->open(job->descriptor.constData(), job->fcNumbers, 1, 1, &session);

    const QMutexLocker lock(&openerMutex);
    job->finished = true;
    unlink(job.get());
    if (job->givenUp) {
        // Nobody waits for it any more: the session goes at once. The lock keeps the card
        // description from going while it closes.
        if (session != VI_NULL && job->fc)
            job->fc->close(session);
        return;
    }
    job->outcome.status = status;
    job->outcome.session = session;
    if (status != VI_SUCCESS && job->fc)
        job->outcome.errorText = zq5500fp_fcOpener::errorText(job->fc, status);
    if (job->receiver)
        QMetaObject::invokeMethod(job->receiver, "quit", Qt::QueuedConnection);
}

} // namespace

zq5500fp_fcOpener::zq5500fp_fcOpener(zq5500fp_genFC *fc, const QString &descriptor, const ViInt16 *fcNumbers,
                                     QObject *receiver)
    : m_job(std::make_shared<Job>())
{
    m_job->fc = fc;
    m_job->descriptor = descriptor.toLatin1();
    m_job->representable = QString::fromLatin1(m_job->descriptor) == descriptor;
    if (fcNumbers)
        std::memcpy(m_job->fcNumbers, fcNumbers, sizeof m_job->fcNumbers);
    m_job->receiver = receiver;
    {
        const QMutexLocker lock(&openerMutex);
        m_job->next = runningJobs;
        if (runningJobs)
            runningJobs->previous = m_job.get();
        runningJobs = m_job.get();
    }
    try {
        std::thread(run, m_job).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the open runs here, holding the window system meanwhile.
        run(m_job);
    }
}

zq5500fp_fcOpener::~zq5500fp_fcOpener()
{
    giveUp();
}

bool zq5500fp_fcOpener::finished() const
{
    const QMutexLocker lock(&openerMutex);
    return m_job->finished;
}

zq5500fp_fcOpener::Outcome zq5500fp_fcOpener::outcome() const
{
    const QMutexLocker lock(&openerMutex);
    return m_job->outcome;
}

bool zq5500fp_fcOpener::giveUp()
{
    const QMutexLocker lock(&openerMutex);
    if (m_job->finished)
        return false;
    m_job->givenUp = true;
    m_job->receiver = nullptr;
    return true;
}

int zq5500fp_fcOpener::runningGivenUp()
{
    const QMutexLocker lock(&openerMutex);
    int count = 0;
    for (const Job *job = runningJobs; job; job = job->next)
        count += job->givenUp ? 1 : 0;
    return count;
}

void zq5500fp_fcOpener::forgetCard(const zq5500fp_genFC *fc)
{
    const QMutexLocker lock(&openerMutex);
    for (Job *job = runningJobs; job; job = job->next) {
        if (job->fc == fc)
            job->fc = nullptr;
    }
}

QString zq5500fp_fcOpener::errorText(const zq5500fp_genFC *fc, ViStatus status)
{
    QString text = fc ? fc->errorText(status) : QString();
    if (text.isEmpty()) {
        char buffer[zq5500_ERROR_MESSAGE_BUFLEN] = {};
        zq5500_errorMessage(status, buffer);
        text = zq5500fp_bufferText(buffer, sizeof buffer);
    }
    return text;
}
