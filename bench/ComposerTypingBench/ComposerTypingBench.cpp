// One keystroke in a chat's composer, from the key to its drawn frame, with
// 5,000 characters typed before it against 100: a keystroke should cost the
// same at any length. A bare Qt Quick text area of the same font, typed into
// alike, shows what the text layout itself adds with the length.
// Run: build/bin/ComposerTypingBench

#include "BenchFigure.h"

#include "Features/Chat/Composer/ChatComposerViewModel.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kKeystrokes = 40;

// Typed prose: words and spaces on one line, as a long question is typed.
QString typedText(int length)
{
    const QString words = QStringLiteral("please look at the build script and tell me why the tests fail on the second run ");
    QString text;
    while (text.size() < length)
        text += words;
    return text.left(length);
}

// An editor in its own window: the composer's card, or a bare text area.
class Typist
{
public:
    Typist(QQmlEngine &engine, const QByteArray &source, const QVariantMap &properties)
    {
        m_window.resize(900, 300);
        QQmlComponent component(&engine);
        component.setData(source, QUrl());
        m_object.reset(component.createWithInitialProperties(properties));
        auto *root = qobject_cast<QQuickItem *>(m_object.get());
        if (!root) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            std::exit(1);
        }
        root->setParentItem(m_window.contentItem());
        m_window.show();
        m_editor = root->objectName() == QLatin1String("composerEditor") ? root : root->findChild<QQuickItem *>(QStringLiteral("composerEditor"));
        if (!m_editor) {
            std::fprintf(stderr, "no editor\n");
            std::exit(1);
        }
        m_editor->forceActiveFocus();
        m_window.requestActivate();
        m_window.grabWindow();
    }

    // The editor holding `length` characters, typed on from its end.
    void fill(int length)
    {
        m_editor->setProperty("text", typedText(length));
        m_editor->setProperty("cursorPosition", length);
        m_window.grabWindow();
    }

    // Milliseconds per keystroke: the key in, then the frame it draws.
    double typeMs()
    {
        // The other editor's window took the focus when it was shown.
        m_window.requestActivate();
        m_editor->forceActiveFocus();
        QCoreApplication::processEvents();
        const int before = m_editor->property("length").toInt();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kKeystrokes; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QCoreApplication::sendEvent(&m_window, &press);
            QCoreApplication::sendEvent(&m_window, &release);
            QCoreApplication::processEvents();
            m_window.grabWindow();
        }
        const double perKeystroke = double(timer.nsecsElapsed()) / 1e6 / kKeystrokes;
        if (m_editor->property("length").toInt() != before + kKeystrokes) {
            std::fprintf(stderr, "the keys did not reach the editor\n");
            std::exit(1);
        }
        return perKeystroke;
    }

private:
    QQuickWindow m_window;
    std::unique_ptr<QObject> m_object;
    QQuickItem *m_editor = nullptr;
};

BenchFigure::Series atLengths(Typist &typist)
{
    return BenchFigure::interleaved(
        [&] {
            typist.fill(5000);
            return typist.typeMs();
        },
        [&] {
            typist.fill(100);
            return typist.typeMs();
        });
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));

    ChatComposerState composerState;
    ChatComposerViewModel composer;
    Typist card(engine, "import Zorvath.Features.Chat\nComposerInputCard { width: 900 }\n",
                {{QStringLiteral("composer"), QVariant::fromValue(&composer)},
                 {QStringLiteral("composerState"), QVariant::fromValue(&composerState)}});
    Typist bare(engine,
                "import QtQuick\nimport QtQuick.Controls.Basic\n"
                "ScrollView { width: 884; height: 76\n"
                "    TextArea { objectName: \"composerEditor\"; wrapMode: TextEdit.Wrap; font.pixelSize: 14 } }\n",
                {});

    const BenchFigure::Series composerSeries = atLengths(card);
    const BenchFigure::Series bareSeries = atLengths(bare);
    BenchFigure::print("composer keystroke, 5000 vs 100 characters", composerSeries, "<= 1.50x");
    BenchFigure::print("bare text area keystroke, 5000 vs 100 characters", bareSeries, "-");
    // Qt's text options a plain editor could take: whether any makes the
    // keystroke's cost flat.
    const struct
    {
        const char *name;
        const char *options;
    } variants[] = {
        {"bare text area, plain text, not wrapped", "textFormat: TextEdit.PlainText; wrapMode: TextEdit.NoWrap"},
        {"bare text area, plain text, wrapped anywhere", "textFormat: TextEdit.PlainText; wrapMode: TextEdit.WrapAnywhere"},
        {"bare text area, native glyph rendering", "wrapMode: TextEdit.Wrap; renderType: Text.NativeRendering"},
        {"bare text edit, no scroll view or control", nullptr},
    };
    for (const auto &variant : variants) {
        const QByteArray source = variant.options
            ? QByteArray("import QtQuick\nimport QtQuick.Controls.Basic\nScrollView { width: 884; height: 76\n"
                         "    TextArea { objectName: \"composerEditor\"; font.pixelSize: 14; ")
                + variant.options + " } }\n"
            : QByteArray("import QtQuick\nTextEdit { objectName: \"composerEditor\"; width: 884; height: 76; "
                         "wrapMode: TextEdit.Wrap; font.pixelSize: 14 }\n");
        Typist typist(engine, source, {});
        BenchFigure::print((QByteArray(variant.name) + ", 5000 vs 100 characters").constData(), atLengths(typist), "-");
    }
    return 0;
}
