#pragma once
// A file replaced whole: the documents (workbooks, RTF sheets), the password store and the copies of
// attachments are written to a temporary file beside the target, flushed, and only then renamed over
// it. A write that fails, is cut short or is cancelled leaves the previous file exactly as it was,
// and at most a temporary file that the next write of the same target removes.

#include <QByteArray>
#include <QString>

#include <functional>

class SafeFileWriter {
public:
    explicit SafeFileWriter(const QString& path);
    ~SafeFileWriter(); // cancels unless committed
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary file. False when the folder cannot take it, or when the target is a link,
    // a folder, a device or pipe, or a file this user may not replace. The result never has execute bits.
    bool open();
    // Buffered: bytes go to the disk in large blocks.
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Progress of a copy: bytes copied so far and the source's size; returning false cancels.
    using CopyProgress = std::function<bool(qint64 copied, qint64 total)>;
    // Appends the rest of `sourceFd` in large blocks, copied by the kernel where it can. False when
    // reading or writing failed or `progress` cancelled (cancelled() tells which); commit then fails.
    bool copyFrom(int sourceFd, const CopyProgress& progress = {});
    bool cancelled() const { return m_cancelled; }
    // Writes out the buffer, flushes, renames over the target. True only when all of it succeeded.
    bool commit();
    // Removes the temporary file; the target is untouched.
    void cancel();

    // The temporary file's descriptor (valid between open and commit), for copies done by the
    // kernel; call flushBuffer() first when write() was used.
    int handle() const { return m_fd; }
    bool flushBuffer();
    QString path() const { return m_path; }
    QString temporaryPath() const { return m_tempPath; }
    // The cause of the last failure: path and system error text, for the log.
    QString errorString() const { return m_error; }

private:
    bool fail(const char* what, int err);
    bool failWith(const QString& cause);
    QString m_path;
    QString m_tempPath;
    QString m_error;
    QByteArray m_buffer;
    int m_fd = -1;
    bool m_failed = false;
    bool m_cancelled = false;
};

// Writes `bytes` as the whole new content of `path`. On failure `error` (when given) gets the cause.
bool writeFileSafely(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Removes from `folder` the temporary files of writes that never finished (a program killed during an
// export or a copy): those that no writer holds. Returns how many went.
int removeAbandonedTemporariesIn(const QString& folder);
