#pragma once

#include "Features/Agents/Persona/PersonaViewModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A persona view model over a fresh workspace below the test home. With
// `unwritableSoul` set, SOUL.md is a folder, so saving it fails.
class PersonaFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool unwritableSoul READ unwritableSoul WRITE setUnwritableSoul)
    Q_PROPERTY(PersonaViewModel *viewModel READ viewModel CONSTANT)

public:
    explicit PersonaFixture(QObject *parent = nullptr);

    bool unwritableSoul() const { return m_unwritableSoul; }
    void setUnwritableSoul(bool unwritable);
    PersonaViewModel *viewModel() const { return m_viewModel; }
    Q_INVOKABLE QString fileText(const QString &fileName) const;

private:
    QString m_workspace;
    bool m_unwritableSoul = false;
    PersonaViewModel *m_viewModel;
};
