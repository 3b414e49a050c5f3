#include "core/ui/FileDialogLocale.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace jvz {

namespace {

// The dialog's file model as it stands, but for the size and date texts, written with the default locale.
class DefaultLocaleFileModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        constexpr int kSizeColumn = 1;
        constexpr int kDateColumn = 3;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != kSizeColumn && index.column() != kDateColumn))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (!source.isValid())
            return QVariant();
        const QLocale locale;
        if (index.column() == kSizeColumn)
            return files->isDir(source) ? QString() : locale.formattedDataSize(files->size(source));
        const QDateTime modified = files->lastModified(source);
        return modified.isValid() ? locale.toString(modified, QLocale::ShortFormat) : QString();
    }
};

} // namespace

void followDefaultLocale(QFileDialog& dialog)
{
    // Qt's own dialog only: a native one is drawn by the desktop in the desktop's language.
    dialog.setProxyModel(new DefaultLocaleFileModel(&dialog));
}

} // namespace jvz
