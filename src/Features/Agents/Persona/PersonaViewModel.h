/*
 * Declares the QML-facing state of a persona editor. Each file has a content and an original; the
 * dirty flags are computed by comparing the two, and the identity is parsed from the identity
 * content. Since nothing derived is stored, whatever changes a content or an original must emit
 * that file's change signal, or bindings keep showing old values. Edits come in through the
 * setters, while loadAll and save move the originals.
 */
#pragma once

#include "Features/Agents/Persona/ParsedIdentity.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The four persona files of one workspace folder: their edited texts beside
// the texts as last loaded or saved.
class PersonaViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page that edits a workspace")
    Q_PROPERTY(QString basePath READ basePath CONSTANT)
    Q_PROPERTY(QString identityContent READ identityContent WRITE setIdentityContent NOTIFY identityContentChanged)
    Q_PROPERTY(QString soulContent READ soulContent WRITE setSoulContent NOTIFY soulContentChanged)
    Q_PROPERTY(QString userContent READ userContent WRITE setUserContent NOTIFY userContentChanged)
    Q_PROPERTY(QString memoryContent READ memoryContent WRITE setMemoryContent NOTIFY memoryContentChanged)
    Q_PROPERTY(bool identityDirty READ identityDirty NOTIFY identityContentChanged)
    Q_PROPERTY(bool soulDirty READ soulDirty NOTIFY soulContentChanged)
    Q_PROPERTY(bool userDirty READ userDirty NOTIFY userContentChanged)
    Q_PROPERTY(bool memoryDirty READ memoryDirty NOTIFY memoryContentChanged)
    Q_PROPERTY(QVariant parsedIdentity READ parsedIdentityValue NOTIFY identityContentChanged)
    // The identity as views read it: empty fields while IDENTITY.md is empty.
    Q_PROPERTY(bool hasIdentity READ hasIdentity NOTIFY identityContentChanged)
    Q_PROPERTY(ParsedIdentity identity READ identity NOTIFY identityContentChanged)

public:
    // Each value needs a file name and a slot, both chosen by a switch in the source file.
    enum class FileType { Identity, Soul, User, Memory };
    Q_ENUM(FileType)

    explicit PersonaViewModel(const QString &basePath, QObject *parent = nullptr);

    static QString fileName(FileType file);
    static ParsedIdentity parseIdentity(const QString &text);

    QString basePath() const { return m_basePath; }

    QString identityContent() const { return m_identityContent; }
    void setIdentityContent(const QString &text);
    QString soulContent() const { return m_soulContent; }
    void setSoulContent(const QString &text);
    QString userContent() const { return m_userContent; }
    void setUserContent(const QString &text);
    QString memoryContent() const { return m_memoryContent; }
    void setMemoryContent(const QString &text);

    QString identityOriginal() const { return m_identityOriginal; }
    QString soulOriginal() const { return m_soulOriginal; }
    QString userOriginal() const { return m_userOriginal; }
    QString memoryOriginal() const { return m_memoryOriginal; }

    // Compares whole texts, so typing a change and then undoing it by hand makes the file clean
    // again.
    bool identityDirty() const { return m_identityContent != m_identityOriginal; }
    bool soulDirty() const { return m_soulContent != m_soulOriginal; }
    bool userDirty() const { return m_userContent != m_userOriginal; }
    bool memoryDirty() const { return m_memoryContent != m_memoryOriginal; }

    // Absent while IDENTITY.md's text is empty.
    std::optional<ParsedIdentity> parsedIdentity() const;
    bool hasIdentity() const { return !m_identityContent.isEmpty(); }
    // Unlike parsedIdentity, always gives a value, so a view can read its fields without a null
    // check; hasIdentity tells an empty text from one that merely states nothing.
    ParsedIdentity identity() const { return parsedIdentity().value_or(ParsedIdentity{}); }

    // Replaces the four texts from disk, discarding unsaved edits.
    Q_INVOKABLE void loadAll();
    // Writes one file; a file that could not be written keeps its unsaved edits.
    Q_INVOKABLE bool save(PersonaViewModel::FileType file);

Q_SIGNALS:
    // Stands for the content, the dirty flag and the identity properties together, so it also
    // fires when only the baseline has moved.
    void identityContentChanged();
    void soulContentChanged();
    void userContentChanged();
    void memoryContentChanged();

private:
    // Everything that differs between the files, as pointers, so that one routine can serve all
    // four.
    struct FileSlot
    {
        QString *content;
        QString *original;
        void (PersonaViewModel::*changed)();
    };
    FileSlot slot(FileType file);
    void setContent(FileType file, const QString &text);
    // The optional identity wrapped for the property system, which has no direct use for
    // std::optional.
    QVariant parsedIdentityValue() const;

    // Fixed for the object's lifetime, as the CONSTANT property promises; another folder needs
    // another view model.
    const QString m_basePath;
    QString m_identityContent;
    QString m_soulContent;
    QString m_userContent;
    QString m_memoryContent;
    // The baselines change only in loadAll and after a successful save; the setters leave them
    // alone.
    QString m_identityOriginal;
    QString m_soulOriginal;
    QString m_userOriginal;
    QString m_memoryOriginal;
};
