/*
 * Holds one panel's display state, which QML reads through properties and changes through the
 * invokable methods, since no property is writable. Each change emits the signal of its property,
 * and line and column share one because they are set together.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// How the editor panel shows its text: font size, word wrap, the caret's
// place and the find bar's open requests.
class FileEditorDisplay : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of a file editor panel")
    Q_PROPERTY(int fontSize READ fontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(bool wordWrap READ wordWrap NOTIFY wordWrapChanged)
    Q_PROPERTY(int findRequestToken READ findRequestToken NOTIFY findRequestTokenChanged)
    Q_PROPERTY(int cursorLine READ cursorLine NOTIFY cursorChanged)
    Q_PROPERTY(int cursorColumn READ cursorColumn NOTIFY cursorChanged)

public:
    // Both limits are allowed sizes themselves.
    static constexpr int minFontSize = 9;
    static constexpr int maxFontSize = 28;
    static constexpr int defaultFontSize = 13;

    using QObject::QObject;

    int fontSize() const { return m_fontSize; }
    bool wordWrap() const { return m_wordWrap; }
    int findRequestToken() const { return m_findRequestToken; }
    int cursorLine() const { return m_cursorLine; }
    int cursorColumn() const { return m_cursorColumn; }

    // Asks the view to open its find bar.
    void requestFind();

    Q_INVOKABLE void decreaseFont();
    Q_INVOKABLE void increaseFont();
    Q_INVOKABLE void toggleWordWrap();
    Q_INVOKABLE void setCursor(int line, int column);

Q_SIGNALS:
    void fontSizeChanged();
    void wordWrapChanged();
    void findRequestTokenChanged();
    void cursorChanged();

private:
    // Both font steps go through here, which keeps the size within its limits.
    void setFontSize(int size);

    int m_fontSize = defaultFontSize;
    bool m_wordWrap = true;
    // Only a change of this number matters, not its value.
    int m_findRequestToken = 0;
    // Line and column count from 1; a load puts the caret back there.
    int m_cursorLine = 1;
    int m_cursorColumn = 1;
};
