/*
 * Loads the provider list section from QML into a real window and taps it with the mouse, then
 * reads the result from item properties and from the list's state object. The harness supplies the
 * form, which already holds two saved providers when the view is created. Items are looked up by
 * names built from the provider key, so the tests depend on those names in the QML. Effects of a
 * tap may show only after the event loop has run, so the first check after a tap usually polls
 * with QTRY_VERIFY.
 */
#include "DashboardHarness.h"

#include "Features/Settings/Providers/CustomProviderListState.h"
#include "QuickItemSearch.h"

#include <QCoro/QCoroTask>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

// The custom provider list as the providers page places it: taps on the
// cards' delete buttons, chevrons and bodies.
class tst_CustomProviderListView : public QObject
{
    Q_OBJECT

    std::unique_ptr<DashboardHarness> h;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> view;

    QQuickItem *list() const { return qobject_cast<QQuickItem *>(view.get()); }
    QQuickItem *card(const QString &key) const { return findItem(list(), u"customProviderCard_"_s + key); }
    CustomProviderListState *state() const { return view->property("listState").value<CustomProviderListState *>(); }
    // The card must exist, since the lookup result is used without a null check.
    bool isArmed(const QString &key) const { return card(key)->property("isDeleteArmed").toBool(); }
    // Expansion is read from whether the details item can be found, not from a property.
    bool isExpanded(const QString &key) const { return findItem(list(), u"customProviderDetails_"_s + key); }

    // Returns false when the part is missing or hidden, so a caller's QVERIFY fails at the tap and
    // not at some later check.
    bool click(const QString &key, const char *part)
    {
        QQuickItem *target = findItem(card(key), QString::fromLatin1(part));
        if (!target || !target->isVisible())
            return false;
        // The centre is mapped to the scene, which is the coordinate system that a click on the
        // window expects.
        QTest::mouseClick(window.get(), Qt::LeftButton, {},
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        return true;
    }

private Q_SLOTS:
    void init()
    {
        h = std::make_unique<DashboardHarness>();
        h->home.writeFile(u".orvane/orvane.json"_s, "{}");
        h->settings.loadFromFile();
        h->build();
        ProviderSettingsForm &form = h->form();
        form.upsertCustomProvider({u"a"_s, u"https://a.example/v1"_s, {}, u"openai-completions"_s, {}});
        form.upsertCustomProvider({u"b"_s, u"https://b.example/v1"_s, {}, u"openai-completions"_s, {}});
        // The providers are saved before the view exists, so the cards start from a registry that
        // matches the file.
        QVERIFY(QCoro::waitFor(form.persistCustomProviderRegistry(false)));

        engine = std::make_unique<QQmlEngine>();
        // Lets the engine find the imported module among the compiled-in resources.
        engine->addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(engine.get());
        component.setData("import Zorvath.Features.Settings.Providers\nCustomProviderListSection { width: 700 }",
                          QUrl(u"qrc:/tst_CustomProviderListView.qml"_s));
        // The form is handed over during creation, so bindings that use it already have it when
        // they are first evaluated.
        view.reset(component.createWithInitialProperties({{u"form"_s, QVariant::fromValue(&form)}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        window = std::make_unique<QQuickWindow>();
        // An item created from a component has no visual parent, and without one it would be
        // neither drawn nor clickable.
        list()->setParentItem(window->contentItem());
        window->resize(760, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(card(u"a"_s) && card(u"b"_s));
    }

    // The order matters: the view goes before the window that shows it and the engine that runs
    // it, and the harness goes last because the view uses its form.
    void cleanup()
    {
        view.reset();
        window.reset();
        engine.reset();
        h.reset();
    }

    void deleteArming()
    {
        QVERIFY(click(u"a"_s, "deleteButton"));
        QTRY_VERIFY(isArmed(u"a"_s));
        QVERIFY(click(u"b"_s, "deleteButton"));
        QTRY_VERIFY(isArmed(u"b"_s));
        QVERIFY(!isArmed(u"a"_s));

        // A tap on a card disarms and toggles it.
        QVERIFY(click(u"a"_s, "cardTapArea"));
        QTRY_VERIFY(!isArmed(u"b"_s));
        QVERIFY(isExpanded(u"a"_s));

        // A delete whose write fails brings the card back, still armed.
        h->home.writeFile(u".orvane/orvane.json"_s, "[1]");
        // The tap on the other card disarmed "b", so it takes one tap to arm it again and a second
        // to delete.
        QVERIFY(click(u"b"_s, "deleteButton"));
        QTRY_VERIFY(isArmed(u"b"_s));
        QVERIFY(click(u"b"_s, "deleteButton"));
        // The error message marks the end of the failed write, so the card and its armed state are
        // checked only after it.
        QTRY_VERIFY(h->vm().showError());
        QVERIFY(card(u"b"_s));
        QVERIFY(isArmed(u"b"_s));

        // The second tap deletes once the file can be written.
        h->home.writeFile(u".orvane/orvane.json"_s, "{}");
        // "b" is still armed from the failed attempt, so this single tap deletes it.
        QVERIFY(click(u"b"_s, "deleteButton"));
        QTRY_VERIFY(!card(u"b"_s));
        QVERIFY(isExpanded(u"a"_s));
        QCOMPARE(state()->pendingDeleteProviderKey(), QString());
    }

    // A model row gives its context window in whole thousands or millions.
    void modelRowsShowTheContextInWholeThousands()
    {
        PresetModel big{u"big"_s, u"Big"_s};
        big.contextWindow = 128000;
        PresetModel huge{u"huge"_s, u"Huge"_s};
        // 1048576 is shown as 1M, the rest beyond the whole million being dropped, just as 128000
        // becomes 128K.
        huge.contextWindow = 1048576;
        ProviderSettingsForm &form = h->form();
        form.upsertCustomProvider({u"c"_s, u"https://c.example/v1"_s, {}, u"openai-completions"_s, {big, huge}});
        QVERIFY(QCoro::waitFor(form.persistCustomProviderRegistry(false)));
        QTRY_VERIFY(card(u"c"_s));
        QVERIFY(click(u"c"_s, "chevronButton"));
        QQuickItem *details = nullptr;
        // The assignment is inside the polled condition, so the pointer is set as soon as the
        // details appear.
        QTRY_VERIFY((details = findItem(list(), u"customProviderDetails_c"_s)));
        QQuickItem *toggle = findItem(details, u"modelListToggle"_s);
        QTRY_VERIFY(toggle && toggle->isVisible());
        // The third card's editor may lie below the window's edge.
        QVERIFY(QMetaObject::invokeMethod(toggle, "clicked"));
        // Looks for a visible item whose text matches in full, so a row that exists but is hidden
        // does not count.
        const auto shownText = [details](const QString &text) {
            return findItemWhere(details, [&text](const QQuickItem *item) {
                return item->isVisible() && item->property("text").toString() == text;
            });
        };
        QTRY_VERIFY(shownText(u"big · 128K ctx"_s));
        QVERIFY(shownText(u"huge · 1M ctx"_s));
    }

    void oneCardExpandedAtATime()
    {
        QVERIFY(click(u"a"_s, "chevronButton"));
        QTRY_VERIFY(isExpanded(u"a"_s));
        QVERIFY(click(u"b"_s, "chevronButton"));
        QTRY_VERIFY(isExpanded(u"b"_s));
        QVERIFY(!isExpanded(u"a"_s));
        QVERIFY(card(u"b"_s)->property("isHighlighted").toBool());
        // A tap on the body of the open card closes it, which leaves no expanded key in the state.
        QVERIFY(click(u"b"_s, "cardTapArea"));
        QTRY_VERIFY(!isExpanded(u"b"_s));
        QCOMPARE(state()->expandedProviderKey(), QString());
    }
};

QTEST_MAIN(tst_CustomProviderListView)
#include "tst_CustomProviderListView.moc"
