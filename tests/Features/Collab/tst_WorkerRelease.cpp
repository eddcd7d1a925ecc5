/*
 * Checks that releaseOnWorker() destroys the objects handed to it on a thread other than the main
 * one. A probe notes the thread its destructor runs on in a shared record, and the test polls that
 * record until it is filled.
 */
#include "Features/Collab/Services/WorkerRelease.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// Notes the thread it is destroyed on.
class DestructionProbe
{
public:
    // Kept apart from the probe because it has to be read after the probe is gone.
    struct Record
    {
        QMutex lock;
        QThread *thread = nullptr;
    };

    explicit DestructionProbe(std::shared_ptr<Record> record) : m_record(std::move(record)) {}
    ~DestructionProbe()
    {
        // Written on the worker and read by the test's polling, so both sides take the lock.
        const QMutexLocker locker(&m_record->lock);
        m_record->thread = QThread::currentThread();
    }

private:
    std::shared_ptr<Record> m_record;
};

} // namespace

class tst_WorkerRelease : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theLastHolderIsFreedOffTheMainThread()
    {
        auto record = std::make_shared<DestructionProbe::Record>();
        // The list holds the only reference to the probe, so dropping it runs the destructor.
        QList<std::shared_ptr<DestructionProbe>> held{std::make_shared<DestructionProbe>(record)};
        releaseOnWorker(std::move(held));
        // The caller's list must be empty at once; a reference left here could move the
        // destruction back to this thread.
        QVERIFY(held.isEmpty());
        const auto destroyedOn = [&record] {
            const QMutexLocker locker(&record->lock);
            return record->thread;
        };
        // The release is asynchronous, so the check is repeated until the thread is set or the
        // time runs out.
        QTRY_VERIFY(destroyedOn() != nullptr);
        QVERIFY(destroyedOn() != QCoreApplication::instance()->thread());
    }
};

QTEST_GUILESS_MAIN(tst_WorkerRelease)
#include "tst_WorkerRelease.moc"
