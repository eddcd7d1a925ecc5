#include "Platform/IsoDateText.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

class tst_IsoDateText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesUtcInBothPrecisions()
    {
        // 11:30:05.250 at +02:00 is 09:30:05.250 UTC.
        const QDateTime local(QDate(2026, 3, 1), QTime(11, 30, 5, 250), QTimeZone(2 * 3600));
        QCOMPARE(IsoDateText::seconds(local), QStringLiteral("2026-03-01T09:30:05Z"));
        QCOMPARE(IsoDateText::milliseconds(local), QStringLiteral("2026-03-01T09:30:05.250Z"));
        const QDateTime whole(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc());
        QCOMPARE(IsoDateText::milliseconds(whole), QStringLiteral("2026-03-01T09:30:00.000Z"));
    }
};

QTEST_GUILESS_MAIN(tst_IsoDateText)
#include "tst_IsoDateText.moc"
