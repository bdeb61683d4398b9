#pragma once
// Another workstation's lock on an archive: a record lock over the whole file, held by an open file
// description of its own until released.

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

class OtherWorkstation {
public:
    explicit OtherWorkstation(const QString& path) {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        m_locked = m_fd >= 0 && ::fcntl(m_fd, F_OFD_SETLK, &range) == 0;
    }
    ~OtherWorkstation() { release(); }
    OtherWorkstation(const OtherWorkstation&) = delete;
    OtherWorkstation& operator=(const OtherWorkstation&) = delete;
    bool locked() const { return m_locked; }
    void release() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    bool m_locked = false;
};
