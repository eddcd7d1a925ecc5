#pragma once

#include "Features/Workspace/Inspector/RightInspectorSidebarWidthCoordinator.h"

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

// The width logic of the main window's workspace area: the page on the left
// and the inspector's rail on the right, whose width opens and closes over
// 300 ms, follows a drag of its handle and stays within the room the window
// leaves. Open and close are asked for by request identities; a generation
// counter drops the completion of every animation a later one took over.
class RightInspectorSplitController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's workspace inspector")
    Q_PROPERTY(double boundsWidth READ boundsWidth WRITE setBoundsWidth NOTIFY boundsWidthChanged)
    Q_PROPERTY(double railWidth READ railWidth NOTIFY railWidthChanged)
    Q_PROPERTY(double sidebarContentWidth READ sidebarContentWidth NOTIFY sidebarContentWidthChanged)
    Q_PROPERTY(bool isHandleVisible READ isHandleVisible NOTIFY handleVisibleChanged)
    Q_PROPERTY(bool isSidebarContentFrozen READ isSidebarContentFrozen NOTIFY sidebarContentFrozenChanged)

public:
    // The chat beside the inspector keeps room for its composer and a readable
    // line; the inspector narrows, then closes, first.
    static constexpr double contentMinWidth = 480;
    static constexpr double layoutEpsilon = 0.5;
    static constexpr std::chrono::milliseconds animationDuration{300};

    // What the main window passes on every change of its state.
    struct Update
    {
        bool isSidebarExpanded = false;
        double sidebarWidth = 0;
        double minSidebarWidth = 240;
        double maxSidebarWidth = 420;
        int expandRequestId = 0;
        int collapseRequestId = 0;
    };

    explicit RightInspectorSplitController(QObject *parent = nullptr);

    // The width of the whole area; each change is a layout pass.
    double boundsWidth() const { return m_boundsWidth; }
    void setBoundsWidth(double width);
    double railWidth() const { return m_railWidth; }
    // The sidebar content keeps this width while the rail is narrower.
    double sidebarContentWidth() const { return m_sidebarContentWidth; }
    bool isHandleVisible() const { return m_isHandleVisible; }
    // While a closing runs the sidebar shows what it showed when it began.
    bool isSidebarContentFrozen() const { return m_isSidebarContentFrozen; }
    bool isSidebarExpanded() const { return m_isSidebarExpanded; }
    bool isAnimating() const { return m_isAnimating; }
    qint64 animationGeneration() const { return m_generation; }
    double preferredSidebarWidth() const { return m_sidebarWidth; }

    void apply(const Update &update);
    Q_INVOKABLE void update(bool isSidebarExpanded, double sidebarWidth, double minSidebarWidth,
                            double maxSidebarWidth, int expandRequestId, int collapseRequestId);

    // The handle's drag, by its horizontal travel since it began.
    Q_INVOKABLE void beginDrag();
    Q_INVOKABLE void dragBy(double translation);
    Q_INVOKABLE void endDrag();

    RightInspectorSidebarWidthCoordinator sidebarWidthCoordinator();

    double resolvedSidebarWidth() const;
    double clampedSidebarWidth(double proposed) const;

Q_SIGNALS:
    void boundsWidthChanged();
    void railWidthChanged();
    void sidebarContentWidthChanged();
    void handleVisibleChanged();
    void sidebarContentFrozenChanged();
    void sidebarExpandFinished();
    void sidebarCollapseFinished();

private:
    using Completion = std::function<void()>;

    void layOut();
    void setRailWidth(double width);
    void setContentWidth(double width);
    void setSidebarWidth(double width);
    bool isSidebarWidthApplied(double width) const;
    void setSidebarExpanded(bool expanded, bool animated, const Completion &completion);
    void animateSidebarWidth(double target, const Completion &completion);
    void stopAnimation();
    void setSidebarContentFrozen(bool frozen);
    void refreshSidebar() { setSidebarContentFrozen(false); }
    void takeLocalWidth(double width);
    void animateToRequestedWidth(double width);

    double m_boundsWidth = 0;
    double m_railWidth = 0;
    double m_sidebarContentWidth = 0;
    bool m_isHandleVisible = false;
    bool m_isSidebarContentFrozen = false;
    double m_sidebarWidth = 0;
    double m_minSidebarWidth = 240;
    double m_maxSidebarWidth = 420;
    bool m_isSidebarExpanded = false;
    bool m_hasAppliedInitialLayout = false;
    bool m_isAnimating = false;
    // The running animation answers an open or close request and reports its end.
    bool m_isAnsweringRequest = false;
    qint64 m_generation = 0;
    int m_lastExpandRequestId = 0;
    int m_lastCollapseRequestId = 0;
    std::optional<double> m_locallyManagedSidebarWidth;
    double m_dragStartSidebarWidth = 0;
    QPointer<QVariantAnimation> m_animation;
};
