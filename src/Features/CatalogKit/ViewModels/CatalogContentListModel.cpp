/*
 * Turns one row into the values QML delegates read by role. The shared fields come through faceAt
 * and the control through controlAt, which the row-typed subclass answers from its own list, so
 * these roles serve every kind of row.
 */
#include "Features/CatalogKit/ViewModels/CatalogContentListModel.h"

#include "Features/CatalogKit/Views/CatalogIconImageProvider.h"
#include "Platform/TextBoundaries.h"

QVariant CatalogContentListModel::data(const QModelIndex &index, int role) const
{
    // Refuses an invalid index, a row past the end and an index with a parent, so faceAt and
    // controlAt are asked only for rows that exist.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CatalogRowFace &row = faceAt(index.row());
    switch (role) {
    case KindRole: return static_cast<int>(row.kind);
    case RowKeyRole: return row.key;
    case TitleRole: return row.title;
    case CountRole: return row.count;
    case IsFirstGroupRole: return row.isFirstGroup;
    case DisplayNameRole: return row.displayName;
    case DescriptionRole: return row.description;
    // An absent icon name reaches QML as an empty string, not as undefined.
    case SystemIconNameRole: return nonBlankTrimmed(row.systemIconName).value_or(QString());
    case IconSourceRole: return CatalogIconImageProvider::imageSource(row.iconURL.value_or(QUrl()));
    case ControlRole: return controlAt(index.row());
    case IsInstallingRole: return row.isInstalling;
    case ShowsDividerRole: return row.showsDivider;
    default: return {};
    }
}

QHash<int, QByteArray> CatalogContentListModel::roleNames() const
{
    return {
        {KindRole, "kind"},
        {RowKeyRole, "rowKey"},
        {TitleRole, "title"},
        {CountRole, "count"},
        {IsFirstGroupRole, "isFirstGroup"},
        {DisplayNameRole, "displayName"},
        {DescriptionRole, "rowDescription"},
        {SystemIconNameRole, "systemIconName"},
        {IconSourceRole, "iconSource"},
        {ControlRole, "control"},
        {IsInstallingRole, "isInstalling"},
        {ShowsDividerRole, "showsDivider"},
    };
}
