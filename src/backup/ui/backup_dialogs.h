#pragma once

// The five dialogs of the backup export and import: the export summary, the import confirmation and
// the import summary (full-window pages with a title bar, a scrolling body and a bottom button), the
// import progress and the account mismatch (cards that cannot be dismissed). The controller opens them
// by kind through the dialogs port; registerKinds() makes the kinds known.

#include "core/book_icons.h"
#include "widgets/overlay_dialog.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <optional>

class QLabel;
class QPainter;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QVariantAnimation;
class UnifiedImportExportController;

namespace BackupDialogs {
// Registers the five kinds of `importExport` with the widget dialogs.
void registerKinds(UnifiedImportExportController &importExport);
} // namespace BackupDialogs

// A dialog that covers the whole page area: title bar with a close button at its leading edge, a
// scrolling body and a bar at the bottom holding the main button across its width. The close button
// and Escape close it without an answer; the main button accepts.
class BackupPageDialog : public QDialog
{
    Q_OBJECT

public:
    BackupPageDialog(const QString &title, const QString &buttonText, QWidget *parent = nullptr);

    QToolButton *closeButton() const { return m_close; }
    QPushButton *mainButton() const { return m_main; }
    QLabel *titleLabel() const { return m_title; }
    // Every label text of the body, top to bottom (tests and screenshots).
    QStringList bodyTexts() const;

    int exec() override;

protected:
    QVBoxLayout *body() const { return m_body; }
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The coloured band under the title bar: icon, heading and a pill with the total.
    QWidget *headerBand(const QColor &color, BookIcon icon, const QString &heading, const QString &pill);
    QWidget *sectionHeading(const QString &text, std::optional<BookIcon> icon = std::nullopt);
    // The count sections of a "counts" object (export summary and import confirmation).
    void addCountSections(const QVariantMap &counts);
    QWidget *noteCard(const QColor &color, BookIcon icon, const QString &title, const QString &text);

private:
    void coverHost();

    QLabel *m_title;
    QToolButton *m_close;
    QPushButton *m_main;
    QVBoxLayout *m_body;
};

class ExportSummaryDialog : public BackupPageDialog
{
    Q_OBJECT

public:
    ExportSummaryDialog(const QString &fileName, const QString &filePath, const QVariantMap &counts,
                        QWidget *parent = nullptr);
};

// Answers true from "Start import", false from the close button, nothing when dismissed otherwise.
class ImportConfirmDialog : public BackupPageDialog
{
    Q_OBJECT

public:
    explicit ImportConfirmDialog(const QVariantMap &counts, QWidget *parent = nullptr);

    std::optional<bool> answer() const { return m_answer; }

private:
    std::optional<bool> m_answer;
};

class ImportSummaryDialog : public BackupPageDialog
{
    Q_OBJECT

public:
    explicit ImportSummaryDialog(const QVariantMap &importStats, QWidget *parent = nullptr);
};

// What a progress view says above its ring and below it: its icon, title and message, and the step
// text at a progress.
struct ProgressTexts
{
    BookIcon icon;
    QString title;
    QString message;
    std::function<QString(double)> step;
};

// The ring, the percentage and the step text with its moving highlight. Its animation clock lives as
// long as the view, whatever values it is given. Without texts of its own it says the import's.
class ImportProgressView : public QWidget
{
    Q_OBJECT

public:
    explicit ImportProgressView(QWidget *parent = nullptr);
    explicit ImportProgressView(ProgressTexts texts, QWidget *parent = nullptr);

    void setValues(bool running, double progress);
    double progress() const { return m_progress; }
    QString percentText() const;
    QString stepText() const;
    // The highlight's position, -1.0 to 2.0.
    double shimmer() const;
    // The band the step text is drawn in, which the highlight's movement repaints.
    QRect stepTextBand() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    QSize sizeHint() const override;

private:
    static constexpr int kStepTextTop = 332;
    static constexpr int kStepTextHeight = 28;

    // Everything above the step text, which changes only with the progress and the theme.
    void paintStill(QPainter &p, bool dark) const;

    ProgressTexts m_texts;
    bool m_importing = false;
    double m_progress = 0.0;
    QVariantAnimation *m_shimmer;
    // What paintStill() drew last, kept while nothing it shows changes (the ring's whole degrees,
    // the percentage, the theme): the card under the view is drawn again whole for each move of
    // the highlight, and the large round shapes of a fresh drawing go to Qt's shared thread pool,
    // which a busy machine kept the window waiting on.
    QImage m_still;
    int m_stillDegrees = -1;
    QString m_stillPercent;
    bool m_stillDark = false;
    // The step text's glyphs, which the highlight's colours are kept in.
    QImage m_stepGlyphs;
    QString m_stepGlyphsText;
};

// A long job's progress on a card in the middle of the window that only the job closes: Esc and a
// click beside the card do nothing while mayClose() says no.
class ProgressCardDialog : public OverlayDialog
{
    Q_OBJECT

public:
    ImportProgressView *view() const { return m_view; }
    void reject() override;

protected:
    ProgressCardDialog(ImportProgressView *view, QWidget *parent);
    virtual bool mayClose() const = 0;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ImportProgressView *m_view;
};

// The import progress, following the controller's importing flag and progress.
class ImportProgressDialog : public ProgressCardDialog
{
    Q_OBJECT

public:
    explicit ImportProgressDialog(UnifiedImportExportController *controller, QWidget *parent = nullptr);

protected:
    bool mayClose() const override;

private:
    void follow();

    QPointer<UnifiedImportExportController> m_controller;
};

// "Import Failed": signed out, or a file of another account. Only "Got it" closes it.
class AccountMismatchDialog : public OverlayDialog
{
    Q_OBJECT

public:
    explicit AccountMismatchDialog(bool notLoggedIn, QWidget *parent = nullptr);

    static QString messageText(bool notLoggedIn);
    QLabel *messageLabel() const { return m_message; }
    QPushButton *gotItButton() const { return m_gotIt; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *m_message;
    QPushButton *m_gotIt;
};
