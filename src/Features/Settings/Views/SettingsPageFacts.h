#pragma once

#include "Pages/SettingsPageSection.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What the page area shows of one page: its displayed title, its symbol and
// whether it sits in the common page frame.
class SettingsPageFacts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(QString title READ title NOTIFY sectionChanged)
    Q_PROPERTY(QString systemImage READ systemImage NOTIFY sectionChanged)
    Q_PROPERTY(bool isFramed READ isFramed NOTIFY sectionChanged)

public:
    explicit SettingsPageFacts(QObject *parent = nullptr);

    int section() const { return int(m_section); }
    void setSection(int section);
    QString title() const { return SettingsPageSections::displayedTitle(m_section); }
    QString systemImage() const { return SettingsPageSections::systemImage(m_section); }
    bool isFramed() const { return SettingsPageSections::isFramed(m_section); }

Q_SIGNALS:
    void sectionChanged();

private:
    SettingsPageSection m_section = SettingsPageSection::Profile;
};
