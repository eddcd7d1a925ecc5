#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The open detail card of a catalog page: what every kind's card shows of
// the entry it was opened with. The kind's card adds its state and actions,
// and sets the face on every pass of its page.
class CatalogDetailCardViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a catalog page")
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY changed)
    Q_PROPERTY(QString detailId READ detailId NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString documentation READ documentation NOTIFY changed)
    Q_PROPERTY(QStringList chips READ chips NOTIFY changed)
    Q_PROPERTY(bool isInstalled READ isInstalled NOTIFY changed)

public:
    // What the card shows of its entry.
    struct Face
    {
        QString id;
        QString displayName;
        QString summary;
        // The catalog or installed source, the first chip.
        QString sourceTitle;
        bool isInstalled = false;
    };

    bool isPresented() const { return m_face.has_value(); }
    QString detailId() const { return m_face ? m_face->id : QString(); }
    QString displayName() const { return m_face ? m_face->displayName : QString(); }
    QString summary() const { return m_face ? m_face->summary : QString(); }
    bool isInstalled() const { return m_face && m_face->isInstalled; }
    virtual QString documentation() const = 0;
    // The source and whether it is installed, then the kind's own.
    QStringList chips() const;

    Q_INVOKABLE void close() { Q_EMIT closeRequested(); }

Q_SIGNALS:
    void changed();
    void closeRequested();

protected:
    using QObject::QObject;

    // The face of a kind's presentation item; none closes the card.
    template <typename Item>
    void showFace(const std::optional<Item> &item, bool isInstalled)
    {
        m_face = item ? std::optional<Face>({item->id, item->displayName, item->description, item->sourceTitle, isInstalled})
                      : std::nullopt;
    }
    virtual QStringList kindChips() const = 0;

private:
    std::optional<Face> m_face;
};
