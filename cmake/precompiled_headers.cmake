# The library headers that most translation units include, parsed once per target instead of once
# per file: Qt, QCoro, SQLiteCpp and the standard library make up most of the compile time of a
# file here. Tolven's own headers stay out, so that editing one of them does not rebuild everything.
set(TOLVEN_PCH_CORE
  <algorithm> <cmath> <exception> <functional> <memory> <optional> <stdexcept> <utility> <vector>
  <QByteArray> <QColor> <QCoreApplication> <QDateTime> <QDebug> <QDir> <QFile> <QHash>
  <QJsonDocument> <QJsonObject> <QList> <QLocale> <QObject> <QPointer> <QRegularExpression> <QSet>
  <QString> <QStringList> <QTimer> <QUrl> <QVariantMap>
  <QCoroTask>
  <SQLiteCpp/SQLiteCpp.h> <sqlite3.h>)

set(TOLVEN_PCH_WIDGETS ${TOLVEN_PCH_CORE}
  <QAbstractListModel> <QApplication> <QEvent> <QFrame> <QHBoxLayout> <QIcon> <QKeyEvent> <QLabel>
  <QLineEdit> <QListView> <QMenu> <QMouseEvent> <QPainter> <QPainterPath> <QPushButton> <QScrollArea>
  <QStackedWidget> <QStyledItemDelegate> <QToolButton> <QVBoxLayout> <QWidget>)

set(TOLVEN_PCH_TEST_HEADERS <QRandomGenerator> <QSignalSpy> <QTemporaryDir> <QTest> <gtest/gtest.h>)
set(TOLVEN_PCH_CORE_TESTS ${TOLVEN_PCH_CORE} ${TOLVEN_PCH_TEST_HEADERS})
set(TOLVEN_PCH_TESTS ${TOLVEN_PCH_WIDGETS} ${TOLVEN_PCH_TEST_HEADERS})

# Off by default: with the unity build a batch that included the precompiled header compiled slower
# (30 s against 21 s for one batch of eight test files), and ccache cannot reuse such compiles in
# another tree. Worth trying again with a file-by-file build (-DCMAKE_UNITY_BUILD=OFF).
option(TOLVEN_PRECOMPILED_HEADERS "Precompile the library headers of each target" OFF)
function(tolven_precompiled_headers target)
  if(TOLVEN_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
