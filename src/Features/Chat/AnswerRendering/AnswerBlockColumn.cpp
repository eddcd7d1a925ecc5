#include "Features/Chat/AnswerRendering/AnswerBlockColumn.h"

#include "Features/Markdown/ChatRenderPerfLog.h"
#include "Features/Markdown/MarkdownRichText.h"

#include <QFontMetricsF>
#include <QHash>
#include <QQuickWindow>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Rich pieces are laid out taller than their characters alone say: margins,
// table rows and code padding.
constexpr qreal richTextSpread = 1.4;

QString tagName(const QString &html, qsizetype at)
{
    qsizetype end = at + 1;
    if (end < html.size() && html.at(end) == u'/')
        ++end;
    const qsizetype start = end;
    while (end < html.size() && html.at(end).isLetterOrNumber())
        ++end;
    return html.mid(start, end - start).toLower();
}

// A list may come as a table of its markers; as the first block of a piece
// it has no margin of its own, and is spaced as a list.
QString firstTag(const QString &html)
{
    const qsizetype at = html.indexOf(u'<');
    if (at < 0)
        return {};
    const QString name = tagName(html, at);
    const QString list = QStringLiteral("class=\"%1\"").arg(QLatin1StringView(MarkdownRichText::listTableClass));
    if (name == u"table" && QStringView(html).sliced(at, html.indexOf(u'>', at) - at).contains(list))
        return QStringLiteral("ol");
    return name;
}

// The kind of the last block: for a table, its opening tag tells whether
// it is a list.
QString lastTag(const QString &html)
{
    const qsizetype at = html.lastIndexOf(u'<');
    if (at < 0)
        return {};
    const QString name = tagName(html, at);
    if (name != u"table")
        return name;
    int depth = 0;
    for (qsizetype tag = at; tag >= 0; tag = tag > 0 ? html.lastIndexOf(u'<', tag - 1) : -1) {
        if (QStringView(html).sliced(tag).startsWith(u"</table"))
            ++depth;
        else if (QStringView(html).sliced(tag).startsWith(u"<table") && --depth == 0)
            return firstTag(html.sliced(tag));
    }
    return name;
}

// A block of the kind a tag opens, as small as it comes.
QString sampleBlock(const QString &tag)
{
    if (tag == u"ul" || tag == u"ol")
        return QStringLiteral("<%1><li>x</li></%1>").arg(tag);
    if (tag == u"hr")
        return QStringLiteral("<hr />");
    const bool heading = tag.size() == 2 && tag.at(0) == u'h' && tag.at(1).isDigit();
    if (heading || tag == u"p" || tag == u"table" || tag == u"div")
        return QStringLiteral("<%1>x</%1>").arg(tag);
    return QStringLiteral("<p>x</p>");
}

qreal documentHeight(const QString &html)
{
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setTextWidth(400);
    document.setHtml(html);
    return document.size().height();
}

} // namespace

// Rich text collapses the margins between blocks in its own way (a table
// keeps none above it, a rule none below): the space two blocks get in one
// document, measured once per pair of kinds.
qreal AnswerBlockColumn::gapBetweenPieces(const QString &abovePiece, const QString &belowPiece)
{
    const QString above = lastTag(abovePiece);
    const QString below = firstTag(belowPiece);
    static QHash<QString, qreal> measured;
    const QString key = above + u'|' + below;
    if (const auto found = measured.constFind(key); found != measured.cend())
        return *found;
    const QString first = sampleBlock(above);
    const QString second = sampleBlock(below);
    const qreal gap = std::max<qreal>(0, documentHeight(first + second) - documentHeight(first) - documentHeight(second));
    measured.insert(key, gap);
    return gap;
}

AnswerBlockColumn::AnswerBlockColumn(QQuickItem *parent)
    : QQuickItem(parent)
{
}

AnswerPieceSource *AnswerBlockColumn::source() const
{
    return m_source;
}

void AnswerBlockColumn::setSource(AnswerPieceSource *source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source)
        connect(source, &AnswerPieceSource::piecesChanged, this, &AnswerBlockColumn::takePieces);
    takePieces();
    Q_EMIT sourceChanged();
}

QStringList AnswerBlockColumn::pieces() const
{
    return m_requested;
}

void AnswerBlockColumn::takePieces()
{
    const QStringList pieces = m_source ? m_source->pieces() : QStringList();
    if (m_requested == pieces)
        return;
    m_requested = pieces;
    m_piecesDirty = true;
    // A new answer, or a finished one, takes its height at once so the list
    // places it right; a streaming reply changes at most once per frame.
    if (isComponentComplete() && (m_pieces.empty() || m_format == Format::RichText))
        applyPieces();
    polish();
    Q_EMIT piecesChanged();
}

AnswerBlockColumn::Format AnswerBlockColumn::format() const
{
    return m_format;
}

void AnswerBlockColumn::setFormat(Format format)
{
    if (m_format == format)
        return;
    m_format = format;
    rebuildPieces();
    Q_EMIT formatChanged();
}

QQmlComponent *AnswerBlockColumn::delegate() const
{
    return m_delegate;
}

void AnswerBlockColumn::setDelegate(QQmlComponent *delegate)
{
    if (m_delegate == delegate)
        return;
    if (m_delegate)
        disconnect(m_delegate, &QQmlComponent::statusChanged, this, &AnswerBlockColumn::delegateStatusChanged);
    m_delegate = delegate;
    m_reportedDelegateError = false;
    // A delegate still loading builds its pieces once it is ready.
    if (m_delegate)
        connect(m_delegate, &QQmlComponent::statusChanged, this, &AnswerBlockColumn::delegateStatusChanged);
    rebuildPieces();
    Q_EMIT delegateChanged();
}

QFont AnswerBlockColumn::font() const
{
    return m_font;
}

void AnswerBlockColumn::setFont(const QFont &font)
{
    if (m_font == font)
        return;
    m_font = font;
    m_fontMeasures.reset();
    m_estimatedForWidth = -1;
    polish();
    Q_EMIT fontChanged();
}

int AnswerBlockColumn::builtCount() const
{
    return m_builtCount;
}

void AnswerBlockColumn::updatePolish()
{
    if (m_piecesDirty)
        applyPieces();
    watchViewport();
    placePieces();
    buildPiecesInView();
    releaseFarPieces();
    showPiecesNearView();
    scheduleNextBuild();
}

void AnswerBlockColumn::componentComplete()
{
    QQuickItem::componentComplete();
    applyPieces();
}

void AnswerBlockColumn::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() == oldGeometry.width())
        return;
    placePieces();
    polish();
}

void AnswerBlockColumn::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // Moved elsewhere: the items between it and its viewport are found again.
    if (change == ItemSceneChange || change == ItemParentHasChanged)
        unwatchViewport();
    if (change == ItemVisibleHasChanged || change == ItemSceneChange || change == ItemParentHasChanged)
        polish();
}

void AnswerBlockColumn::viewportMoved()
{
    if (hasUnbuiltPiecesWithinReach() || hasReleasablePieces() || hasPiecesToShowOrHide())
        polish();
}

void AnswerBlockColumn::buildNextPiece()
{
    if (QQuickWindow *shown = window())
        disconnect(shown, &QQuickWindow::frameSwapped, this, &AnswerBlockColumn::buildNextPiece);
    if (!isVisible() || !window())
        return;
    const qreal middle = viewBand().center().y();
    const QRectF reach = reachBand();
    Piece *nearest = nullptr;
    for (Piece &piece : m_pieces) {
        if (!piece.item && isWithinReach(piece, reach)
            && (!nearest || std::abs(piece.y - middle) < std::abs(nearest->y - middle)))
            nearest = &piece;
    }
    if (!nearest)
        return;
    build(*nearest);
    placePieces();
    polish();
    window()->update();
}

void AnswerBlockColumn::rebuildPieces()
{
    removeItems(0);
    m_piecesDirty = true;
    m_estimatedForWidth = -1;
    if (isComponentComplete())
        applyPieces();
    polish();
}

void AnswerBlockColumn::applyPieces()
{
    if (!m_piecesDirty)
        return;
    m_piecesDirty = false;
    const qsizetype count = m_requested.size();
    removeItems(count);
    // Estimates for another width are all made anew when placed.
    const bool estimatesCurrent = m_estimatedForWidth == width();
    for (qsizetype index = 0; index < count; ++index) {
        const QString &text = m_requested.at(index);
        if (index == qsizetype(m_pieces.size())) {
            m_pieces.push_back({text});
            m_pieces.back().estimatedHeight = estimatesCurrent ? estimatedHeight(text) : 0;
        } else if (m_pieces[index].text != text) {
            Piece &piece = m_pieces[index];
            piece.text = text;
            piece.estimatedHeight = estimatesCurrent ? estimatedHeight(text) : 0;
            if (piece.item)
                piece.item->setProperty("piece", text);
        }
    }
    for (qsizetype index = 0; index < count; ++index) {
        m_pieces[index].gapAbove = index > 0 && m_format == Format::RichText
            ? gapBetweenPieces(m_pieces[index - 1].text, m_pieces[index].text)
            : 0;
    }
    placePieces();
}

void AnswerBlockColumn::removeItems(qsizetype from)
{
    for (qsizetype index = std::max<qsizetype>(from, 0); index < qsizetype(m_pieces.size()); ++index) {
        if (QQuickItem *item = std::exchange(m_pieces[index].item, nullptr)) {
            item->setParentItem(nullptr);
            item->deleteLater();
        }
    }
    if (from < qsizetype(m_pieces.size()))
        m_pieces.resize(std::max<qsizetype>(from, 0));
    countBuilt();
}

void AnswerBlockColumn::countBuilt()
{
    const int built = int(std::count_if(m_pieces.begin(), m_pieces.end(), [](const Piece &piece) { return piece.item; }));
    if (built == m_builtCount)
        return;
    m_builtCount = built;
    Q_EMIT builtCountChanged();
}

void AnswerBlockColumn::estimateHeights()
{
    if (m_estimatedForWidth == width())
        return;
    m_estimatedForWidth = width();
    for (Piece &piece : m_pieces)
        piece.estimatedHeight = estimatedHeight(piece.text);
}

// Lines of the width the column has, each as tall as the font's: close enough
// for a piece not yet in view.
qreal AnswerBlockColumn::estimatedHeight(const QString &text) const
{
    if (width() <= 0)
        return 0;
    if (!m_fontMeasures) {
        const QFontMetricsF metrics(m_font);
        m_fontMeasures = FontMeasures{metrics.averageCharWidth(), metrics.lineSpacing()};
    }
    const qreal charWidth = m_fontMeasures->averageCharWidth;
    const bool html = m_format == Format::RichText;
    const qreal lineWidth = std::max<qreal>(width(), 4 * charWidth);
    // One pass over the text, counting the characters each line shows
    // (leaving out tags): every piece is estimated when the column is made.
    qreal lines = 0;
    qsizetype shown = 0;
    bool inTag = false;
    const auto endLine = [&] {
        if (!html || shown > 0)
            lines += std::max<qreal>(1, std::ceil(qreal(shown) * charWidth / lineWidth));
        shown = 0;
        inTag = false;
    };
    for (const QChar character : text) {
        if (character == u'\n')
            endLine();
        else if (!html)
            ++shown;
        else if (character == u'<')
            inTag = true;
        else if (character == u'>')
            inTag = false;
        else if (!inTag)
            ++shown;
    }
    endLine();
    return lines * m_fontMeasures->lineSpacing * (html ? richTextSpread : 1);
}

qreal AnswerBlockColumn::heightOf(const Piece &piece) const
{
    return piece.item ? piece.item->implicitHeight() : piece.estimatedHeight;
}

// Widths first: a piece that wraps anew reports its height while this runs.
void AnswerBlockColumn::placePieces()
{
    if (m_placing)
        return;
    m_placing = true;
    if (width() > 0 && isComponentComplete() && m_builtCount == 0 && !m_pieces.empty())
        build(m_pieces.back());
    estimateHeights();
    for (Piece &piece : m_pieces) {
        if (piece.item)
            piece.item->setWidth(width());
    }
    qreal y = 0;
    for (Piece &piece : m_pieces) {
        y += piece.gapAbove;
        piece.y = y;
        if (piece.item)
            piece.item->setY(y);
        y += heightOf(piece);
    }
    m_placing = false;
    setImplicitHeight(y);
}

void AnswerBlockColumn::buildPiecesInView()
{
    if (!isVisible())
        return;
    const QRectF band = viewBand();
    bool builtAny = true;
    while (builtAny) {
        builtAny = false;
        for (Piece &piece : m_pieces) {
            if (piece.item || piece.y > band.bottom() || piece.y + heightOf(piece) < band.top())
                continue;
            build(piece);
            builtAny = builtAny || piece.item;
        }
        if (builtAny)
            placePieces();
    }
}

void AnswerBlockColumn::delegateStatusChanged()
{
    if (m_delegate && m_delegate->isReady())
        polish();
    else
        reportDelegateError();
}

// Once per delegate: the answer shows no piece until it is replaced.
void AnswerBlockColumn::reportDelegateError()
{
    if (!m_delegate || !m_delegate->isError() || m_reportedDelegateError)
        return;
    m_reportedDelegateError = true;
    chatRenderPerfLog().warning(QStringLiteral("answer_piece_delegate_failed"),
                                {{QStringLiteral("error"), m_delegate->errorString().trimmed()}});
}

void AnswerBlockColumn::build(Piece &piece)
{
    // Only a ready delegate can make an item; a loading one calls back when ready.
    if (!m_delegate || !m_delegate->isReady()) {
        reportDelegateError();
        return;
    }
    QQmlContext *context = m_delegate->creationContext() ? m_delegate->creationContext() : qmlContext(this);
    // Born empty at its width, then given its text: a text item given both at
    // once lays its text out unwrapped first, then again at the width.
    QObject *object = m_delegate->createWithInitialProperties(
        {{QStringLiteral("piece"), QString()}, {QStringLiteral("width"), width()}}, context);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        delete object;
        reportDelegateError();
        return;
    }
    item->setProperty("piece", piece.text);
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(this);
    item->setParentItem(this);
    item->setWidth(width());
    item->setY(piece.y);
    connect(item, &QQuickItem::implicitHeightChanged, this, &AnswerBlockColumn::placePieces);
    if (item->metaObject()->indexOfSignal("linkActivated(QString)") >= 0)
        connect(item, SIGNAL(linkActivated(QString)), this, SIGNAL(linkActivated(QString)));
    piece.item = item;
    countBuilt();
}

// The part of the column the list around it shows; all of it outside a list.
QRectF AnswerBlockColumn::viewBand() const
{
    if (!m_viewport) {
        constexpr qreal everything = std::numeric_limits<qreal>::max() / 4;
        return QRectF(0, -everything, width(), 2 * everything);
    }
    return m_viewport->mapRectToItem(this, QRectF(0, 0, m_viewport->width(), m_viewport->height()));
}

void AnswerBlockColumn::watchViewport()
{
    QQuickItem *viewport = parentItem();
    while (viewport && !viewport->inherits("QQuickFlickable"))
        viewport = viewport->parentItem();
    if (viewport == m_viewport)
        return;
    unwatchViewport();
    m_viewport = viewport;
    if (!viewport)
        return;
    connect(viewport, SIGNAL(contentYChanged()), this, SLOT(viewportMoved()));
    connect(viewport, &QQuickItem::heightChanged, this, &AnswerBlockColumn::viewportMoved);
    // The list moves its rows without scrolling too, as rows below grow.
    for (QQuickItem *ancestor = parentItem(); ancestor && ancestor != viewport; ancestor = ancestor->parentItem())
        m_placeWatches.push_back(connect(ancestor, &QQuickItem::yChanged, this, &AnswerBlockColumn::viewportMoved));
}

void AnswerBlockColumn::unwatchViewport()
{
    if (m_viewport)
        disconnect(m_viewport, nullptr, this, nullptr);
    for (const QMetaObject::Connection &connection : m_placeWatches)
        disconnect(connection);
    m_placeWatches.clear();
    m_viewport = nullptr;
}

void AnswerBlockColumn::scheduleNextBuild()
{
    if (QQuickWindow *shown = window(); shown && isVisible() && hasUnbuiltPiecesWithinReach())
        connect(shown, &QQuickWindow::frameSwapped, this, &AnswerBlockColumn::buildNextPiece,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

bool AnswerBlockColumn::hasUnbuiltPiecesWithinReach() const
{
    const QRectF reach = reachBand();
    return std::any_of(m_pieces.begin(), m_pieces.end(),
                       [this, &reach](const Piece &piece) { return !piece.item && isWithinReach(piece, reach); });
}

// A view's height above and below what the list shows: pieces there are
// built ahead, in frames of their own, so a scroll finds them ready; a long
// answer's far pieces wait until the list comes near them.
QRectF AnswerBlockColumn::reachBand() const
{
    const QRectF band = viewBand();
    return band.adjusted(0, -band.height(), 0, band.height());
}

// A piece twice a view's height from what the list shows gives up its item
// and keeps its height: the scene holds only the pieces near the view, so
// what moving the answer costs (a streaming reply moves on every line) does
// not grow with the answer. The last piece, being laid out, and a piece
// holding a selection keep theirs.
void AnswerBlockColumn::releaseFarPieces()
{
    if (!m_viewport)
        return;
    const QRectF kept = keptBand();
    bool released = false;
    for (qsizetype index = 0; index + 1 < qsizetype(m_pieces.size()); ++index) {
        Piece &piece = m_pieces[index];
        if (!isReleasable(piece, kept))
            continue;
        piece.estimatedHeight = piece.item->implicitHeight();
        QQuickItem *item = std::exchange(piece.item, nullptr);
        item->setParentItem(nullptr);
        item->deleteLater();
        released = true;
    }
    if (released)
        countBuilt();
}

// Built pieces out of the list's view leave the scene until they come near
// it again, keeping their layout: a streaming reply moves on every line, and
// what moving it costs the scene follows what it holds.
void AnswerBlockColumn::showPiecesNearView()
{
    const QRectF near = nearBand();
    for (const Piece &piece : m_pieces) {
        if (piece.item)
            piece.item->setVisible(isShown(piece, near));
    }
}

bool AnswerBlockColumn::hasPiecesToShowOrHide() const
{
    const QRectF near = nearBand();
    return std::any_of(m_pieces.begin(), m_pieces.end(), [this, &near](const Piece &piece) {
        return piece.item && piece.item->isVisible() != isShown(piece, near);
    });
}

// The last piece, being laid out, and a piece holding a selection (which a
// drag may still be extending) stay shown; so does every piece of a finished
// answer, which does not move on its own.
bool AnswerBlockColumn::isShown(const Piece &piece, const QRectF &near) const
{
    return m_format == Format::RichText || &piece == &m_pieces.back() || isWithinReach(piece, near)
        || holdsSelection(*piece.item);
}

// Half a view's height around what the list shows.
QRectF AnswerBlockColumn::nearBand() const
{
    const QRectF band = viewBand();
    return band.adjusted(0, -band.height() / 2, 0, band.height() / 2);
}

bool AnswerBlockColumn::hasReleasablePieces() const
{
    if (!m_viewport || m_pieces.size() < 2)
        return false;
    const QRectF kept = keptBand();
    return std::any_of(m_pieces.begin(), m_pieces.end() - 1,
                       [this, &kept](const Piece &piece) { return isReleasable(piece, kept); });
}

bool AnswerBlockColumn::isReleasable(const Piece &piece, const QRectF &kept) const
{
    return piece.item && !isWithinReach(piece, kept) && !holdsSelection(*piece.item);
}

QRectF AnswerBlockColumn::keptBand() const
{
    const QRectF band = viewBand();
    return band.adjusted(0, -2 * band.height(), 0, 2 * band.height());
}

bool AnswerBlockColumn::holdsSelection(const QQuickItem &item)
{
    return item.property("selectionStart").toInt() != item.property("selectionEnd").toInt();
}

bool AnswerBlockColumn::isWithinReach(const Piece &piece, const QRectF &reach) const
{
    return piece.y <= reach.bottom() && piece.y + heightOf(piece) >= reach.top();
}
