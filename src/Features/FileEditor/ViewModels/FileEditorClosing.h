#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

// Closing an editor panel: at once when its text is clean, else after the
// unsaved-changes question.
class FileEditorClosing : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of a file editor panel")
    Q_PROPERTY(bool showDiscardConfirm READ showDiscardConfirm NOTIFY showDiscardConfirmChanged)

public:
    struct Steps
    {
        std::function<bool()> isDirty;
        // False when the text did not reach the file.
        std::function<bool()> save;
        std::function<void()> close;
    };

    explicit FileEditorClosing(Steps steps, QObject *parent = nullptr);

    bool showDiscardConfirm() const { return m_showDiscardConfirm; }

    // Close: at once when clean, else the unsaved-changes question.
    Q_INVOKABLE void requestClose();
    // Closes only when the save succeeded; otherwise the panel stays with "Error".
    Q_INVOKABLE void saveAndClose();
    Q_INVOKABLE void discardAndClose();
    Q_INVOKABLE void cancelClose();

Q_SIGNALS:
    void showDiscardConfirmChanged();

private:
    void setShowDiscardConfirm(bool show);
    void close();

    Steps m_steps;
    bool m_showDiscardConfirm = false;
};
