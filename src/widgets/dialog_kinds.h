#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

// The custom dialogs a controller opens by kind through Ports::dialogs().show(kind, arguments):
// each screen module registers the builder of its kinds once; the widget implementation of the
// dialogs port looks them up. A builder opens its dialog modally over `parent` and answers its result.
namespace DialogKinds {

using Builder = std::function<QVariant(QWidget *parent, const QVariantMap &arguments)>;

void add(const QString &kind, Builder builder);
// The builder of `kind`, or an empty function when none was registered.
Builder find(const QString &kind);

} // namespace DialogKinds
