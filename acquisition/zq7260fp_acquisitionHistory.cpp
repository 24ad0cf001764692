#include "zq7260fp_acquisitionHistory.h"

#include <algorithm>

namespace {

qint64 stringBytes(const QString &text)
{
    return qint64(text.capacity()) * qint64(sizeof(QChar));
}

} // namespace

zq7260fp_acquisitionHistory::zq7260fp_acquisitionHistory(int maxCount, qint64 maxBytes)
    : m_maxCount(std::max(1, maxCount))
    , m_maxBytes(std::max<qint64>(1, maxBytes))
{ }

int zq7260fp_acquisitionHistory::indexOf(quint64 id) const
{
    if (id == 0)
        return -1;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).id == id)
            return i;
    }
    return -1;
}

int zq7260fp_acquisitionHistory::indexOfRecord(const zq7260fp_daqRecord &record) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        const zq7260fp_daqRecord &kept = m_entries.at(i).record;
        if (kept.sequence == record.sequence && kept.started == record.started && kept.scans == record.scans
            && kept.channels == record.channels && kept.values == record.values)
            return i;
    }
    return -1;
}

qint64 zq7260fp_acquisitionHistory::entryBytes(const zq7260fp_daqRecord &record, const QString &title)
{
    // The scans dominate; the texts and the entry itself are counted too, so that the bound
    // holds for the whole entry.
    return qint64(sizeof(Entry)) + qint64(record.values.capacity()) * qint64(sizeof(double))
           + qint64(record.channels.capacity()) * qint64(sizeof(int)) + stringBytes(record.model)
           + stringBytes(record.descriptor) + stringBytes(record.driverRevision) + stringBytes(record.libRevision)
           + stringBytes(title);
}

qint64 zq7260fp_acquisitionHistory::bytes() const
{
    qint64 sum = 0;
    for (qint64 b : m_bytes)
        sum += b;
    return sum;
}

qint64 zq7260fp_acquisitionHistory::boundedBytes() const
{
    const int pinned = referenceIndex();
    return bytes() - (pinned >= 0 ? m_bytes.at(pinned) : 0);
}

zq7260fp_acquisitionHistory::Entry zq7260fp_acquisitionHistory::makeEntry(quint64 id, const zq7260fp_daqRecord &record,
                                                                          const QString &title)
{
    Entry entry;
    entry.id = id;
    entry.record = record;
    // A copy of exactly the scans: the record's vector may be a read buffer many times larger,
    // which the acquisition writes again once the history no longer shares it.
    const int used = record.hasData() ? int(qint64(record.scans) * record.channelCount()) : 0;
    // Copied as one block: the vector's range constructor appends the values one at a time, at
    // every completion.
    QVector<double> values(used);
    std::copy_n(record.values.cbegin(), used, values.begin());
    entry.record.values = values;
    entry.record.channels = QVector<int>(record.channels.cbegin(), record.channels.cend());
    entry.title = title;
    return entry;
}

quint64 zq7260fp_acquisitionHistory::add(const zq7260fp_daqRecord &record, const QString &title)
{
    // Measured as the entry will be, with its scans alone, before anything is copied.
    const int used = record.hasData() ? int(qint64(record.scans) * record.channelCount()) : 0;
    const qint64 size = entryBytes(record, title) - qint64(record.values.capacity()) * qint64(sizeof(double))
                        + qint64(used) * qint64(sizeof(double));
    if (size > m_maxBytes)
        return 0;
    const quint64 id = m_nextId++;
    m_entries.append(makeEntry(id, record, title));
    m_bytes.append(entryBytes(m_entries.last().record, title));
    trim();
    return id;
}

const zq7260fp_acquisitionHistory::Entry *zq7260fp_acquisitionHistory::reference() const
{
    const int index = referenceIndex();
    return index >= 0 ? &m_entries.at(index) : nullptr;
}

bool zq7260fp_acquisitionHistory::pin(quint64 id)
{
    if (indexOf(id) < 0)
        return false;
    m_referenceId = id;
    trim();
    return true;
}

quint64 zq7260fp_acquisitionHistory::setReference(const zq7260fp_daqRecord &record, const QString &title)
{
    const int index = indexOfRecord(record);
    if (index >= 0) {
        pin(m_entries.at(index).id);
        return m_referenceId;
    }
    // Pinned before the bounds are applied: a reference larger than the bounds is kept all the same.
    const quint64 id = m_nextId++;
    m_entries.append(makeEntry(id, record, title));
    m_bytes.append(entryBytes(m_entries.last().record, title));
    m_referenceId = id;
    trim();
    return id;
}

void zq7260fp_acquisitionHistory::clearReference()
{
    m_referenceId = 0;
    trim();
}

void zq7260fp_acquisitionHistory::trim()
{
    const int pinned = referenceIndex();
    int bounded = m_entries.size() - (pinned >= 0 ? 1 : 0);
    qint64 boundedSize = boundedBytes();
    int i = 0;
    while ((bounded > m_maxCount || boundedSize > m_maxBytes) && i < m_entries.size()) {
        if (m_entries.at(i).id == m_referenceId) {
            ++i;
            continue;
        }
        boundedSize -= m_bytes.at(i);
        --bounded;
        m_entries.removeAt(i);
        m_bytes.removeAt(i);
    }
}
