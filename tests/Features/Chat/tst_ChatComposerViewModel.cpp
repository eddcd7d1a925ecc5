/*
 * Drives the chat composer's controller from text, keys, clipboard and queue actions, and checks
 * what reaches the runtime as user messages and what stays in the input, the queue or the history.
 * Each test builds its own ComposerHarness, sets the conditions (busy flag, gateway connection,
 * open sessions), acts through submit(), handleKey() or a direct call, and reads the result back.
 * Sending and draining finish in settle(), so a check on sent messages has to come after it. The
 * selected language and the clipboard belong to the whole process, not to a harness, so a test
 * that changes them affects the tests after it.
 */
#include "ChatHarness.h"

#include "Features/Chat/Composer/ChatComposerDraft.h"
#include "Features/Chat/Composer/ChatComposerViewModel.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Localization/LanguageManager.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

namespace {

// A chat harness with the composer's controller over it and one open chat.
struct ComposerHarness : ChatHarness
{
    // As a member of the derived struct it is built after the ChatHarness parts and destroyed
    // before them, so the addresses handed over in the constructor outlive it.
    ChatComposerViewModel composer;
    // Id of the chat that is open for "main" at the start. The per-session test puts it back into
    // openSessions to return to this chat.
    QUuid session = QUuid::createUuid();

    ComposerHarness()
    {
        gateway->connected = false; // turns end at once; their user messages stay
        dashboard.openSessions.insert(QStringLiteral("main"), session);
        composer.setChat(&chat);
        composer.setNavigationPort(&dashboard);
        draft().useHistory({}, {}); // the user defaults are the test process's own
        // The order matters: with only "@" typed, row 1 of the agent panel is "writer". Id and
        // display name differ in case, so a test can tell which one the composer used: picking
        // fills in "@Writer", while the selected agent becomes "writer".
        draft().setAvailableAgents({{QStringLiteral("main"), QStringLiteral("Main"), {}, {}, {}, {}},
                                    {QStringLiteral("writer"), QStringLiteral("Writer"), {}, {}, {}, {}}});
    }

    // Goes through the chat's own composer state, so tests look at the draft the composer works on
    // and not at a copy.
    ChatComposerDraft &draft() { return *chat.composerState()->draft(); }

    // Does what a user does: replaces the text, adds files to those already attached, presses
    // send. While the chat is busy the same call queues the message instead, so a caller must set
    // the busy flag first.
    void submit(const QString &text, const QList<QUrl> &files = {})
    {
        composer.setInputText(text);
        composer.addAttachments(files);
        composer.sendMessage();
        settle();
    }

    // Reads the runtime's message list in its stored order and keeps the user role alone, so
    // replies or notices in the same chat cannot disturb a comparison. An attachment-only message
    // counts as an entry with its own, empty text.
    QStringList userTexts(const QString &agentId = QStringLiteral("main"))
    {
        QStringList texts;
        for (const ChatMessage &message : runtime().messages(agentId)) {
            if (message.role == ChatMessage::ChatRole::user)
                texts << message.content;
        }
        return texts;
    }

    // Sets the sending flag by hand, with no turn running behind it. Setting it back to false is
    // what starts the queue draining, and settle() must follow before the messages are read.
    void setBusy(bool busy) { tasks().setIsSendingMessage(busy); }
};

} // namespace

// QtTest runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot it is named after.
class tst_ChatComposerViewModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blankComposerSendsNothingAndKeepsItsSpaces()
    {
        ComposerHarness h;
        // Whitespace alone counts as empty for sending, but the input is not cleaned up: all three
        // spaces must still be there.
        h.submit(QStringLiteral("   "));
        QCOMPARE(h.composer.inputText(), QStringLiteral("   "));
        QVERIFY(h.userTexts().isEmpty());
    }

    void textIsTrimmedSentAndRecorded()
    {
        ComposerHarness h;
        QSignalSpy follow(&h.composer, &ChatComposerViewModel::followChatBottomRequested);
        h.submit(QStringLiteral("\t hello there \n "));
        // Spaces and tabs go from both ends but line breaks do not. The leading tab and space and
        // the last space are dropped; the newline stays, and so does the space before it, because
        // trimming stops at the newline.
        QCOMPARE(h.userTexts(), QStringList{"hello there \n"});
        QCOMPARE(h.draft().history().entries(), QStringList{"hello there \n"});
        QCOMPARE(h.composer.inputText(), QString());
        QCOMPARE(follow.size(), 1);
    }

    void attachmentsWithoutTextLeaveTheHistoryAlone()
    {
        ComposerHarness h;
        const QUrl file = QUrl::fromLocalFile(h.home.writeFile(QStringLiteral("notes.txt"), "x"));
        // The same URL is given twice and must be attached once. The text is empty, so the file
        // alone has to be enough to send.
        h.submit(QString(), {file, file});
        QCOMPARE(h.runtime().messages(QStringLiteral("main")).first().attachments, QList<QUrl>{file});
        QVERIFY(h.draft().history().entries().isEmpty());
        QVERIFY(h.composer.attachedFiles().isEmpty());
    }

    void mentionRewritesWithoutSwitchingAgent()
    {
        ComposerHarness h;
        // The mention is matched by display name and cut from the text. The message still lands in
        // the chat of "main", and the history holds the rewritten text, not what was typed.
        h.submit(QStringLiteral("@Writer draft the intro"));
        QCOMPARE(h.userTexts(), QStringList{"draft the intro"});
        QCOMPARE(h.chat.selectedAgentId(), QStringLiteral("main"));
        QCOMPARE(h.draft().history().entries(), QStringList{"draft the intro"});
    }

    void exitAsksToQuitAndSendsNothing()
    {
        ComposerHarness h;
        QSignalSpy quit(&h.composer, &ChatComposerViewModel::quitRequested);
        // The spaces and capitals show that the command is recognised after trimming and without
        // regard to case. The composer just emits a signal, so the test process keeps running.
        h.submit(QStringLiteral(" /EXIT "));
        QCOMPARE(quit.size(), 1);
        QVERIFY(h.userTexts().isEmpty());
    }

    void collabStartGoesToTheCommanderChat()
    {
        ComposerHarness h;
        QSignalSpy collab(&h.composer, &ChatComposerViewModel::collaborationRequested);
        h.submit(QStringLiteral("/collab Build a landing page"));
        // The whole command, with its "/collab" word, becomes the user message in the other
        // agent's chat, while the signal's second argument carries the goal without that word.
        QCOMPARE(h.userTexts(QStringLiteral("commander")), QStringList{"/collab Build a landing page"});
        QVERIFY(h.userTexts().isEmpty());
        QCOMPARE(collab.size(), 1);
        QCOMPARE(collab.first().at(1).toString(), QStringLiteral("Build a landing page"));
    }

    void busyChatQueuesInOrderAndDrainsOneAtATime()
    {
        ComposerHarness h;
        h.setBusy(true);
        h.submit(QStringLiteral("one"));
        h.submit(QStringLiteral("two"));
        h.submit(QStringLiteral("three"));
        QCOMPARE(h.composer.pendingMessages()->rowCount(), 3);
        QVERIFY(h.draft().history().entries().isEmpty()); // recorded when really submitted
        QCOMPARE(h.composer.inputText(), QString());

        h.composer.setInputText(QStringLiteral("typed meanwhile"));
        h.gateway->connected = true; // the drained turn stays in flight, so the others wait
        h.setBusy(false);
        h.settle();
        QCOMPARE(h.userTexts(), QStringList{"one"});
        QCOMPARE(h.composer.pendingMessages()->rowCount(), 2);
        QCOMPARE(h.composer.inputText(), QString()); // overwritten by the drained entry, then sent
    }

    void sendingAQueuedEntryWhileBusyMovesItFirst()
    {
        ComposerHarness h;
        h.setBusy(true);
        h.submit(QStringLiteral("one"));
        h.submit(QStringLiteral("two"));
        // Entries are addressed by key, not by row, so the key is read before the move changes the
        // rows.
        const QString second = h.composer.pendingMessages()->rows().at(1).key;
        // The chat is busy, so the entry cannot be sent yet. It goes to the front instead: one,
        // two becomes two, one, and the drain below follows that order.
        h.composer.sendPendingMessage(second);
        QCOMPARE(h.composer.pendingMessages()->rows().first().title, QStringLiteral("two"));

        h.setBusy(false); // each turn ends at once, so the queue empties in its order
        h.settle();
        QCOMPARE(h.userTexts(), QStringList({"two", "one"}));
    }

    void editingAQueuedEntryPutsItBack()
    {
        ComposerHarness h;
        const QUrl file(QStringLiteral("file:///tmp/a.png"));
        h.setBusy(true);
        h.submit(QString(), {file});
        QCOMPARE(h.composer.pendingMessages()->rows().first().title, QStringLiteral("1 attachment"));
        QSignalSpy focus(&h.composer, &ChatComposerViewModel::focusComposerRequested);
        // Editing takes the entry out of the queue and hands its files back to the composer. The
        // history index stays at -1 because the restored entry is not a recalled history item.
        h.composer.editPendingMessage(h.composer.pendingMessages()->rows().first().key);
        QCOMPARE(h.composer.attachedFiles(), QList<QUrl>{file});
        QCOMPARE(h.composer.pendingMessages()->rowCount(), 0);
        QCOMPARE(h.composer.historyIndex(), -1);
        QCOMPARE(focus.size(), 1);
    }

    // A queued entry without text is titled by its attachments, in the app's language.
    void aQueuedEntryOfFilesOnlyIsTitledInTheAppsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("title");
        QTest::newRow("English, one") << QStringLiteral("en") << 1 << QStringLiteral("1 attachment");
        QTest::newRow("English, two") << QStringLiteral("en") << 2 << QStringLiteral("2 attachments");
        QTest::newRow("Chinese, two") << QStringLiteral("zh-Hans") << 2 << QStringLiteral("2 个附件");
    }

    void aQueuedEntryOfFilesOnlyIsTitledInTheAppsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(int, count);
        QFETCH(QString, title);
        // Chosen before the harness exists, so the queue entry is made with the language already
        // in force.
        LanguageManager::shared()->setSelectedLanguage(language);
        ComposerHarness h;
        h.setBusy(true);
        QList<QUrl> files;
        for (int i = 0; i < count; ++i)
            files << QUrl::fromLocalFile(QStringLiteral("/tmp/shot-%1.png").arg(i));
        h.submit(QString(), files);
        // The title is copied, the language put back, and the comparison made last. A failing
        // QCOMPARE returns from the function at once, so comparing earlier could leave the
        // following tests running in Chinese.
        const QString shown = h.composer.pendingMessages()->rows().first().title;
        LanguageManager::shared()->setSelectedLanguage(QStringLiteral("en"));
        QCOMPARE(shown, title);
    }

    // Only local files are taken; a web address is refused with a message
    // that names it, and the local files beside it still attach.
    void aWebAddressIsRefusedAsAnAttachment()
    {
        ComposerHarness h;
        QSignalSpy refused(&h.composer, &ChatComposerViewModel::attachmentsRefused);
        const QUrl local = QUrl::fromLocalFile(QStringLiteral("/tmp/chart.png"));
        // The web address comes first on purpose: refusing it must not end the pass over the list
        // before the local file is reached.
        h.composer.addAttachments({QUrl(QStringLiteral("https://example.test/x.png")), local});
        QCOMPARE(h.composer.attachedFiles(), QList<QUrl>{local});
        QCOMPARE(refused.size(), 1);
        const QString message = refused.first().first().toString();
        QVERIFY2(message.contains(QStringLiteral("https://example.test/x.png")), qPrintable(message));
        QVERIFY2(message.startsWith(QStringLiteral("Only files on this computer")), qPrintable(message));
    }

    void queuesArePerSessionAndDrainOnReturn()
    {
        ComposerHarness h;
        h.setBusy(true);
        h.submit(QStringLiteral("for the first chat"));
        const QUuid other = QUuid::createUuid();
        h.dashboard.openSessions.insert(QStringLiteral("main"), other);
        // Makes the composer look again at which session is open. The visible queue is then the
        // other chat's, which is empty, while the first chat's entry is kept out of sight.
        h.composer.activeSessionMayHaveChanged();
        QCOMPARE(h.composer.pendingMessages()->rowCount(), 0);

        h.setBusy(false);
        h.settle();
        QVERIFY(h.userTexts().isEmpty()); // the other chat's queue waits

        h.dashboard.openSessions.insert(QStringLiteral("main"), h.session);
        // Returning is enough to start the drain: the busy flag was cleared earlier and nothing
        // new is submitted.
        h.composer.activeSessionMayHaveChanged();
        h.settle();
        QCOMPARE(h.userTexts(), QStringList{"for the first chat"});
    }

    void queuesOfVanishedChatsAreDroppedUnsent()
    {
        ComposerHarness h;
        h.setBusy(true);
        h.submit(QStringLiteral("orphan"));
        // Tells the draft that no chats exist any more. This has to happen while the chat is still
        // busy, or the entry would be sent before its queue is dropped.
        h.draft().setExistingSessionIds({});
        h.setBusy(false);
        h.settle();
        QVERIFY(h.userTexts().isEmpty());
        QCOMPARE(h.composer.pendingMessages()->rowCount(), 0);
    }

    // The queue belongs to a chat: with none active there is nothing to hold
    // the message, so it stays typed rather than being dropped.
    void busyWithoutAnActiveChatKeepsTheText()
    {
        ComposerHarness h;
        h.dashboard.openSessions.clear();
        h.setBusy(true);
        h.submit(QStringLiteral("do not lose me"), {QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))});
        QCOMPARE(h.composer.inputText(), QStringLiteral("do not lose me"));
        QCOMPARE(h.composer.attachedFiles().size(), 1);
        QCOMPARE(h.composer.pendingMessages()->rowCount(), 0);
    }

    void textComesBackWhenNoChatCanBeMade()
    {
        ComposerHarness h;
        h.dashboard.openSessions.clear();
        // With no open session and none to be created, an idle composer has nowhere to send, so
        // the text must be back in the input once things settle.
        h.dashboard.createsSessions = false;
        h.submit(QStringLiteral("still here"));
        QCOMPARE(h.composer.inputText(), QStringLiteral("still here"));
    }

    void keys_data()
    {
        // Each row gives the text typed, the keys pressed in order, the text left in the input,
        // and the user messages sent.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("composer");
        QTest::addColumn<QStringList>("sent");
        const int down = Qt::Key_Down;
        const int up = Qt::Key_Up;
        const int ret = Qt::Key_Return;
        QTest::newRow("return on a command with a parameter fills it")
            << "/mo" << QList<int>{ret} << "/model " << QStringList{};
        // Selection starts at row 0, /model, and Down stops at the last row, /models, so Return
        // submits that one. It takes no parameter and is sent straight away.
        QTest::newRow("down, down stops at the last row and return submits it")
            << "/mo" << QList<int>{down, down, ret} << "" << QStringList{"/models"};
        // If Up wrapped round it would reach /models and send it. Staying on row 0 gives "/model "
        // with a trailing space, ready for the parameter.
        QTest::newRow("up at the first row stays") << "/mo" << QList<int>{up, ret} << "/model " << QStringList{};
        QTest::newRow("return on a command without a parameter submits")
            << "/he" << QList<int>{ret} << "" << QStringList{"/help"};
        QTest::newRow("tab picks like return") << "/he" << QList<int>{int(Qt::Key_Tab)} << "" << QStringList{"/help"};
        // Escape empties the input as well as closing the panel.
        QTest::newRow("escape clears an open panel") << "/sk" << QList<int>{int(Qt::Key_Escape)} << ""
                                                     << QStringList{};
        // The key is still consumed, so an unmatched mention is neither sent nor given a line
        // break.
        QTest::newRow("no agent matches: return does nothing") << "@zz" << QList<int>{ret} << "@zz" << QStringList{};
        QTest::newRow("agent pick fills the name") << "@wri" << QList<int>{ret} << "@Writer " << QStringList{};
        QTest::newRow("plain return sends") << "hello" << QList<int>{ret} << "" << QStringList{"hello"};
    }
    void keys()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, keys);
        QFETCH(QString, composer);
        QFETCH(QStringList, sent);
        ComposerHarness h;
        h.composer.setInputText(text);
        for (int key : keys) {
            // Every key in the table must be reported as handled, including those that change
            // nothing, such as Up on the first row.
            QVERIFY(h.composer.handleKey(key, Qt::NoModifier));
            h.settle();
        }
        QCOMPARE(h.composer.inputText(), composer);
        QCOMPARE(h.userTexts(), sent);
    }

    void keysThatPassThrough()
    {
        ComposerHarness h;
        h.composer.setInputText(QStringLiteral("line"));
        // A false result leaves the key to the text field. The plain word opens no panel, so
        // Escape and Tab have nothing to act on here. Key_Enter is the keypad key, which Qt keeps
        // apart from Key_Return, and it does not send.
        QVERIFY(!h.composer.handleKey(Qt::Key_Return, Qt::ShiftModifier));
        QVERIFY(!h.composer.handleKey(Qt::Key_Enter, Qt::NoModifier));
        QVERIFY(!h.composer.handleKey(Qt::Key_Escape, Qt::NoModifier));
        QVERIFY(!h.composer.handleKey(Qt::Key_Tab, Qt::NoModifier));
        QVERIFY(!h.composer.handleKey(Qt::Key_Up, Qt::NoModifier)); // typed text: the caret moves
        h.settle();
        QVERIFY(h.userTexts().isEmpty());
    }

    void pickingAnAgentSelectsItAndHoldsThePanelShut()
    {
        ComposerHarness h;
        h.composer.setInputText(QStringLiteral("@"));
        QCOMPARE(h.composer.activePanel(), ChatComposerViewModel::Panel::Agents);
        // Picking from the panel switches the selected agent, unlike sending a typed mention,
        // which leaves it alone.
        h.composer.pickRow(1);
        QCOMPARE(h.dashboard.agent, QStringLiteral("writer"));
        QCOMPARE(h.composer.activePanel(), ChatComposerViewModel::Panel::None);
        h.composer.setInputText(QStringLiteral("@Writer hi"));
        QCOMPARE(h.composer.activePanel(), ChatComposerViewModel::Panel::None);
        // Emptying the input ends the hold, so the next "@" opens the panel again. Until then,
        // further typing after the picked name keeps it shut.
        h.composer.setInputText(QString());
        h.composer.setInputText(QStringLiteral("@"));
        QCOMPARE(h.composer.activePanel(), ChatComposerViewModel::Panel::Agents);
    }

    void recalledSlashWordOpensItsPanel()
    {
        ComposerHarness h;
        // Two entries are needed to tell the two uses of Up apart. From the empty input it recalls
        // the newest, /help, which opens the slash panel. The second Up belongs to that panel; had
        // it gone to the history, the text would now be /status.
        h.submit(QStringLiteral("/status"));
        h.submit(QStringLiteral("/help"));
        QVERIFY(h.composer.handleKey(Qt::Key_Up, Qt::NoModifier));
        QCOMPARE(h.composer.inputText(), QStringLiteral("/help"));
        QCOMPARE(h.composer.activePanel(), ChatComposerViewModel::Panel::Slash);
        QVERIFY(h.composer.handleKey(Qt::Key_Up, Qt::NoModifier)); // now moves in the panel
        h.settle();
        QCOMPARE(h.composer.inputText(), QStringLiteral("/help"));
    }

    // A paste attaches a file under ~/.orvane/uploads: the image as PNG, or
    // the clipboard's own bytes when they do not decode. Earlier pastes stay,
    // however old: sent messages still show them.
    void pastedImageBecomesAnAttachment_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodes");
        // The PNG bytes are encoded here at run time, so the row needs no image file on disk.
        QImage blue(8, 8, QImage::Format_ARGB32);
        blue.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        blue.save(&buffer, "PNG");
        // An empty format tells the test to put an image object on the clipboard instead of raw
        // bytes.
        QTest::newRow("image") << QString() << QByteArray() << true;
        QTest::newRow("PNG bytes") << QStringLiteral("image/png") << png << true;
        QTest::newRow("TIFF bytes that do not decode") << QStringLiteral("image/tiff") << QByteArrayLiteral("II*\0torn") << false;
    }

    void pastedImageBecomesAnAttachment()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodes);
        ComposerHarness h;
        const QString old = h.home.writeFile(QStringLiteral(".orvane/uploads/paste_1000.png"), "an old paste");
        QFile oldFile(old);
        // setFileTime needs an open file, and ReadWrite opens it without truncating. The date is
        // set 30 days back so that any clean-up by age would remove the file and fail the last
        // check.
        QVERIFY(oldFile.open(QIODevice::ReadWrite));
        QVERIFY(oldFile.setFileTime(QDateTime::currentDateTime().addDays(-30), QFileDevice::FileModificationTime));
        oldFile.close();
        auto *data = new QMimeData;
        if (format.isEmpty()) {
            QImage image(8, 8, QImage::Format_ARGB32);
            image.fill(Qt::blue);
            data->setImageData(image);
        } else {
            data->setData(format, bytes);
        }
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
        // Reads the clipboard back to see whether the platform kept the data. For the image row
        // the format is empty, so hasImage() decides.
        if (!QGuiApplication::clipboard()->mimeData()->hasImage() && !QGuiApplication::clipboard()->mimeData()->hasFormat(format))
            QSKIP("this platform has no clipboard");

        QVERIFY(h.composer.handleKey(Qt::Key_V, Qt::ControlModifier));
        // The attachment may arrive after handleKey() has returned, so this check keeps processing
        // events until it appears or times out.
        QTRY_COMPARE(h.composer.attachedFiles().size(), 1);
        const QString pasted = h.composer.attachedFiles().first().toLocalFile();
        QVERIFY(pasted.startsWith(h.home.filePath(QStringLiteral(".orvane/uploads/paste_"))));
        // The name ends in .png even for the TIFF row, whose bytes are written unchanged, so the
        // suffix does not tell the content.
        QVERIFY(pasted.endsWith(QStringLiteral(".png")));
        QFile file(pasted);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        // Decoded images are checked by the PNG signature alone, as the image row has no source
        // bytes to compare with.
        if (decodes)
            QVERIFY(written.startsWith("\x89PNG"));
        else
            QCOMPARE(written, bytes);
        QVERIFY(QFile::exists(old));
    }

    void clipboardTextIsPastedAsText()
    {
        ComposerHarness h;
        QGuiApplication::clipboard()->setText(QStringLiteral("text wins"));
        // Returning false leaves the paste to the text field, which inserts the text itself.
        QVERIFY(!h.composer.handleKey(Qt::Key_V, Qt::ControlModifier));
        QVERIFY(h.composer.attachedFiles().isEmpty());
    }

    void modelChoiceClosesThePanel()
    {
        ComposerHarness h;
        QCOMPARE(h.composer.modelLabel(), QStringLiteral("Model"));
        // Opened first, so the last check shows that choosing a model closes it.
        h.composer.setShowComposerSelector(true);
        // The stored model loses the surrounding spaces and the newline but keeps its prefix,
        // while the label shows just the part after the slash.
        h.composer.selectModel(QStringLiteral(" quorvex/glm-5 \n"));
        QCOMPARE(h.chat.composerState()->activeComposerModel(), QStringLiteral("quorvex/glm-5"));
        QCOMPARE(h.composer.modelLabel(), QStringLiteral("glm-5"));
        QVERIFY(!h.composer.showComposerSelector());
    }
};

// Supplies main() with the application object that the clipboard tests need. The moc include after
// it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_ChatComposerViewModel)
#include "tst_ChatComposerViewModel.moc"
