#include "ChildGate.h"

#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ChildGate::ChildGate(QString path) : m_path(std::move(path))
{
    m_valid = ::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0;
}

namespace {

// Opening for writing without blocking fails until a reader has the pipe open.
bool letThrough(const QByteArray &name)
{
    const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
    if (writer < 0)
        return false;
    const bool written = ::write(writer, "\n", 1) == 1;
    ::close(writer);
    return written;
}

} // namespace

ChildGate::~ChildGate()
{
    // A child still waiting goes on and ends rather than outlive the test.
    letThrough(QFile::encodeName(m_path));
    QFile::remove(m_path);
}

bool ChildGate::open(int timeoutMs)
{
    const QByteArray name = QFile::encodeName(m_path);
    return QTest::qWaitFor([&] { return letThrough(name); }, timeoutMs);
}
