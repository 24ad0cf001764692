// The acquisitions of the panel's run that it keeps for browsing and comparing: the last ones,
// each with its record (the card's set-up and the scans it delivered) and a title, oldest first.
// The history is bounded both in acquisitions and in bytes: an acquisition that would take it
// past either bound lets go of the oldest ones. One entry may be pinned as the reference: it is
// kept beyond both bounds until it is unpinned, so the history holds at most maxCount() entries
// in maxBytes() bytes besides the reference.
//
// Entries keep their own copies of the scans, exactly as big as they are: an acquisition's read
// buffer is larger than its scans, and a copy taken here never ties that buffer to the history.
#ifndef ACQUISITION_ZQ7260FP_ACQUISITIONHISTORY_H
#define ACQUISITION_ZQ7260FP_ACQUISITIONHISTORY_H

#include "zq7260fp_daqRecord.h"

#include <QList>
#include <QString>

class zq7260fp_acquisitionHistory
{
public:
    static constexpr int DefaultMaxCount = 20;
    // Twenty of the panel's largest acquisitions (16384 values, 128 KiB) with room to spare: the
    // count is the bound for the card's acquisitions, the bytes for larger opened ones.
    static constexpr qint64 DefaultMaxBytes = qint64(4) * 1024 * 1024;

    struct Entry
    {
        quint64 id = 0; // unique in this history, from 1; kept while the entry is
        zq7260fp_daqRecord record;
        QString title;
    };

    // At least one acquisition, and at least one byte.
    explicit zq7260fp_acquisitionHistory(int maxCount = DefaultMaxCount, qint64 maxBytes = DefaultMaxBytes);

    int maxCount() const { return m_maxCount; }
    qint64 maxBytes() const { return m_maxBytes; }

    // Entries oldest first, the reference among them where it was added.
    int count() const { return m_entries.size(); }
    const Entry &at(int index) const { return m_entries.at(index); }
    // The index of the entry of id, -1 when it is not (or no longer) kept.
    int indexOf(quint64 id) const;
    // The index of the entry that holds this very record (the same scans and start), -1 if none.
    int indexOfRecord(const zq7260fp_daqRecord &record) const;

    // The bytes all entries take, the reference's included.
    qint64 bytes() const;
    // The bytes of the entries within the bounds: the reference's left out.
    qint64 boundedBytes() const;
    // What an entry of this record and title takes.
    static qint64 entryBytes(const zq7260fp_daqRecord &record, const QString &title);

    // Keeps record as the newest entry and lets go of the oldest unpinned ones beyond the bounds.
    // Returns the new entry's id, or 0 when the record alone takes more than maxBytes() (it is
    // then not kept).
    quint64 add(const zq7260fp_daqRecord &record, const QString &title);

    // The reference: its index, -1 without one.
    int referenceIndex() const { return indexOf(m_referenceId); }
    const Entry *reference() const;
    // Pins the entry of id as the reference (the previous reference goes back under the bounds).
    // False when there is no such entry.
    bool pin(quint64 id);
    // Pins the entry holding record, or keeps record as a new pinned entry (whatever its size);
    // returns its id.
    quint64 setReference(const zq7260fp_daqRecord &record, const QString &title);
    // Unpins the reference; it is then an entry like any other, and may go at once.
    void clearReference();

private:
    // Lets go of the oldest unpinned entries while those within the bounds exceed them.
    void trim();
    static Entry makeEntry(quint64 id, const zq7260fp_daqRecord &record, const QString &title);

    int m_maxCount;
    qint64 m_maxBytes;
    QList<Entry> m_entries;
    QList<qint64> m_bytes; // per entry
    quint64 m_nextId = 1;
    quint64 m_referenceId = 0;
};

#endif // ACQUISITION_ZQ7260FP_ACQUISITIONHISTORY_H
