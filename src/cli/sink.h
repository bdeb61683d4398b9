#pragma once
// Where a command writes: standard output, a buffer (the in-process tests), or an output file that is
// replaced only once it is complete. A write that fails ends the command with status 4 and the
// system's own words for the cause.

#include "core/safefile.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <memory>

namespace cli {

class Sink {
public:
    virtual ~Sink() = default;
    virtual void write(const QByteArray& bytes) = 0;
    // Everything written is where it belongs (flushed, or the file renamed into place).
    virtual void finish() = 0;
    // A person reads it: card text goes through visibleControls().
    virtual bool isTerminal() const { return false; }
};

// A C stream (standard output or error), buffered in 64 KB blocks when it is not a terminal.
class StreamSink : public Sink {
public:
    StreamSink(std::FILE* stream, QString name);
    void write(const QByteArray& bytes) override;
    void finish() override;
    bool isTerminal() const override { return m_terminal; }

private:
    [[noreturn]] void failed(int err) const;
    std::FILE* m_stream;
    QString m_name;
    bool m_terminal;
};

// Bytes kept in memory; `terminal` says whether to act as a terminal.
class BufferSink : public Sink {
public:
    explicit BufferSink(bool terminal = false) : m_terminal(terminal) {}
    void write(const QByteArray& bytes) override { m_bytes += bytes; }
    void finish() override {}
    bool isTerminal() const override { return m_terminal; }
    const QByteArray& bytes() const { return m_bytes; }
    void clear() { m_bytes.clear(); }

private:
    QByteArray m_bytes;
    bool m_terminal;
};

// An output file: written beside the target and renamed over it by finish(); dropped otherwise.
class FileSink : public Sink {
public:
    explicit FileSink(const QString& target);
    void write(const QByteArray& bytes) override;
    void finish() override;

private:
    [[noreturn]] void failed() const;
    QString m_target;
    SafeFileWriter m_file;
};

// The sink for --output: `stdoutSink` for "-", else the file once refuseAsOutput() lets it through.
// The returned pointer owns a FileSink, or is a non-owning handle to `stdoutSink`.
std::shared_ptr<Sink> openOutput(const QString& target, Sink& stdoutSink);

// An output never takes the place of one of the program's own files (the archives, the password
// store, the guide and the executables, of the program folder and of the tool's own folder), found
// by name and by file identity (a link or another path to them); nor does it write into something
// that is not a regular file (a folder, a FIFO, a device). Gives up with status 4 and the cause.
void refuseAsOutput(const QString& target);

// Card text as a terminal shows it: every control character except the tab (C0 codes, DEL and the C1
// codes U+0080-U+009F) as \xHH, so that no byte of a card can move the cursor, ring, or change the
// terminal's state.
QString visibleControls(QStringView text);
// `text` as `sink` should get it: visibleControls() on a terminal, unchanged elsewhere.
QString shownText(const Sink& sink, QStringView text);

} // namespace cli
