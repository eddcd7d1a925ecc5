#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Cutting the open chat back to a user message, as the chat page asks for it:
// the rewind's failure and the text it hands back to the composer.
class ChatRewindPort : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's services")
    // Empty while no rewind has failed; the page clears it once shown.
    Q_PROPERTY(QString error READ error WRITE setError NOTIFY errorChanged)
    // Text for the composer; the page takes it and sets it back to empty.
    Q_PROPERTY(QString composerPrefill READ composerPrefill WRITE setComposerPrefill NOTIFY composerPrefillChanged)

public:
    using QObject::QObject;

    virtual QString error() const = 0;
    virtual void setError(const QString &error) = 0;
    virtual QString composerPrefill() const = 0;
    virtual void setComposerPrefill(const QString &text) = 0;
    // Cuts the chat before the message and resends the text, or hands it back as the prefill.
    Q_INVOKABLE virtual void rewindToMessage(const QString &messageId, const QString &replacementText) = 0;

Q_SIGNALS:
    void errorChanged();
    void composerPrefillChanged();
};
