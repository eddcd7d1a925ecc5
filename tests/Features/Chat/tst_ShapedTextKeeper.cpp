/*
 * Checks that a ShapedTextKeeper leaves layout caching switched on for the paragraphs of the
 * document it is given. Each test creates a real QML TextEdit, passes its text document to a
 * keeper and counts the blocks whose QTextLayout has caching off. The text arrives before the
 * keeper, after it, as a later addition, or in a document the keeper has already left. Items are
 * declared before the keeper, so the keeper is destroyed while the documents still exist.
 */
#include "Features/Chat/AnswerRendering/ShapedTextKeeper.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>

class tst_ShapedTextKeeper : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests and kept as a member so that it outlives the items created from it.
    QQmlEngine m_engine;

    // The format is the name of a TextEdit enum value, such as RichText, pasted into the QML
    // source. The result is null if creation fails, so callers check it before they ask for its
    // document.
    std::unique_ptr<QQuickItem> textEdit(const QString &format)
    {
        QQmlComponent component(&m_engine);
        component.setData(QStringLiteral("import QtQuick\nTextEdit { width: 300; wrapMode: TextEdit.Wrap; "
                                         "readOnly: true; textFormat: TextEdit.%1 }")
                              .arg(format)
                              .toUtf8(),
                          QUrl());
        // create() hands ownership to the caller, and the unique_ptr takes it; the item outlives
        // the local component.
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.create()));
        if (!item)
            qWarning() << component.errorString();
        return item;
    }

    // The item must not be null. The returned object belongs to the item and must not be used
    // after it is gone.
    static QQuickTextDocument *documentOf(QQuickItem *item)
    {
        return item->property("textDocument").value<QQuickTextDocument *>();
    }

    // Every paragraph of the document, those in table cells too.
    static int uncachedBlocks(QTextDocument *document)
    {
        int uncached = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            uncached += block.layout()->cacheEnabled() ? 0 : 1;
        return uncached;
    }

private Q_SLOTS:
    void keepsEveryParagraphItIsShown_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        // Chooses the order: true means the keeper meets finished text, false means it has to
        // react to a change.
        QTest::addColumn<bool>("textBeforeKeeper");
        const QString html = QStringLiteral("<h2>Step</h2><p>First <b>compute</b> it.</p><ul><li>one</li><li>two</li></ul>"
                                            "<table><tr><td>a</td><td>1</td></tr><tr><td>b</td><td>2</td></tr></table>"
                                            "<pre>for i in range(3):\n    print(i)</pre>");
        // Each newline starts a new block, and the empty lines count too, so this gives six.
        const QString plain = QStringLiteral("first paragraph\n\nsecond paragraph\nwith a second line\n\nthird");
        QTest::newRow("rich text set after") << QStringLiteral("RichText") << html << false;
        QTest::newRow("rich text already there") << QStringLiteral("RichText") << html << true;
        QTest::newRow("plain text set after") << QStringLiteral("PlainText") << plain << false;
        QTest::newRow("plain text already there") << QStringLiteral("PlainText") << plain << true;
    }

    void keepsEveryParagraphItIsShown()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        QFETCH(bool, textBeforeKeeper);
        const auto item = textEdit(format);
        QVERIFY(item);
        ShapedTextKeeper keeper;
        if (textBeforeKeeper)
            item->setProperty("text", text);
        keeper.setDocument(documentOf(item.get()));
        if (!textBeforeKeeper)
            item->setProperty("text", text);
        QTextDocument *document = documentOf(item.get())->textDocument();
        // An empty document has a single block, so this makes sure the text has really arrived
        // before the count of zero is trusted.
        QVERIFY(document->blockCount() > 3);
        QCOMPARE(uncachedBlocks(document), 0);
    }

    // A streaming reply grows at its end: the new paragraphs keep their shapes too.
    void keepsParagraphsAppendedLater()
    {
        const auto item = textEdit(QStringLiteral("PlainText"));
        QVERIFY(item);
        ShapedTextKeeper keeper;
        keeper.setDocument(documentOf(item.get()));
        item->setProperty("text", QStringLiteral("first"));
        QTextDocument *document = documentOf(item.get())->textDocument();
        QTextCursor end(document);
        end.movePosition(QTextCursor::End);
        // Edits the document through a cursor instead of setting the text property, so the first
        // block is extended and not replaced. The result is "first words", an empty block, "more"
        // and "and more": four blocks.
        end.insertText(QStringLiteral(" words\n\nmore\nand more"));
        QCOMPARE(document->blockCount(), 4);
        QCOMPARE(uncachedBlocks(document), 0);
    }

    // A keeper moved to another document stops touching the first.
    void letsGoOfTheDocumentItLeaves()
    {
        const auto first = textEdit(QStringLiteral("PlainText"));
        const auto second = textEdit(QStringLiteral("PlainText"));
        QVERIFY(first && second);
        ShapedTextKeeper keeper;
        keeper.setDocument(documentOf(first.get()));
        // The change of document happens before the first one gets its text, so what follows tests
        // only later reactions.
        keeper.setDocument(documentOf(second.get()));
        first->setProperty("text", QStringLiteral("one\ntwo\nthree"));
        // Layout caching is off by default, so three uncached blocks out of three mean that the
        // keeper did not react.
        QCOMPARE(uncachedBlocks(documentOf(first.get())->textDocument()), 3);
    }
};

// Quick items and text layout need a GUI application, so the guiless main would not do here.
QTEST_MAIN(tst_ShapedTextKeeper)
#include "tst_ShapedTextKeeper.moc"
