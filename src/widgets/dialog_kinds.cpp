/*
 * Keeps one process-wide map from kind to builder; adding a kind again replaces its builder.
 */
#include "widgets/dialog_kinds.h"

namespace DialogKinds {

namespace {

QHash<QString, Builder> &builders()
{
    static QHash<QString, Builder> registered;
    return registered;
}

} // namespace

void add(const QString &kind, Builder builder)
{
    builders().insert(kind, std::move(builder));
}

Builder find(const QString &kind)
{
    return builders().value(kind);
}

} // namespace DialogKinds
