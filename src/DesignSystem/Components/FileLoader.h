#pragma once

#include <QJSValue>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/private/qquickloader_p.h>

// A view made the first time it is wanted, from its file (`file`, with
// `initialProperties`) or from an inline component (`sourceComponent`), so a
// window builds none of it before then:
//   FileLoader { isWanted: root.showsPanel; keepsItem: true; sourceComponent: Panel {} }
// Without keepsItem the view is dropped when no longer wanted and made anew
// the next time; with it, the view made once stays, with its state, and its
// owner hides it. The initial properties are read when the view is made;
// Qt.binding() values among them stay bound. Set `asynchronous` to make the
// view off the current frame. Wanting is followed from completion on: a value
// that only passes by while the window is being built makes nothing. The
// latch is a property setter, so a loader not wanted as it is made costs no
// handler.
class FileLoader : public QQuickLoader
{
    Q_OBJECT
    Q_PROPERTY(bool isWanted READ isWanted WRITE setIsWanted NOTIFY isWantedChanged)
    Q_PROPERTY(bool keepsItem READ keepsItem WRITE setKeepsItem NOTIFY keepsItemChanged)
    Q_PROPERTY(QUrl file READ file WRITE setFile NOTIFY fileChanged)
    Q_PROPERTY(QJSValue initialProperties READ initialProperties WRITE setInitialProperties NOTIFY
                   initialPropertiesChanged)
    QML_ELEMENT

public:
    explicit FileLoader(QQuickItem *parent = nullptr);

    bool isWanted() const { return m_isWanted; }
    void setIsWanted(bool wanted);
    bool keepsItem() const { return m_keepsItem; }
    void setKeepsItem(bool keeps);
    QUrl file() const { return m_file; }
    void setFile(const QUrl &file);
    QJSValue initialProperties() const { return m_initialProperties; }
    void setInitialProperties(const QJSValue &properties);

Q_SIGNALS:
    void isWantedChanged();
    void keepsItemChanged();
    void fileChanged();
    void initialPropertiesChanged();

protected:
    void componentComplete() override;

private:
    void startFollowing();
    void follow();
    void makeFromFile();

    QUrl m_file;
    QJSValue m_initialProperties;
    bool m_isWanted = false;
    bool m_keepsItem = false;
    bool m_followsWants = false;
};
