// An HDF5 identifier that is closed with its own function when it goes out of scope: the files,
// groups, datasets, types, spaces and property lists of the recording's writer and reader.
#ifndef DATA_ZQ7260FP_HDF5ID_H
#define DATA_ZQ7260FP_HDF5ID_H

#include <hdf5.h>

class zq7260fp_hdf5Id
{
public:
    using Close = herr_t (*)(hid_t);
    zq7260fp_hdf5Id(hid_t id, Close close)
        : m_id(id)
        , m_close(close)
    { }
    ~zq7260fp_hdf5Id()
    {
        if (m_id >= 0)
            m_close(m_id);
    }
    zq7260fp_hdf5Id(const zq7260fp_hdf5Id &) = delete;
    zq7260fp_hdf5Id &operator=(const zq7260fp_hdf5Id &) = delete;
    operator hid_t() const { return m_id; }
    bool valid() const { return m_id >= 0; }

private:
    hid_t m_id;
    Close m_close;
};

#endif // DATA_ZQ7260FP_HDF5ID_H
