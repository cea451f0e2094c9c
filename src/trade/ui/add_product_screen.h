#pragma once

#include "db/records.h"

#include <QWidget>
#include <optional>

class ImagePreview;
class PurchaseSalesController;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TitleBar;

// Adds a product or edits one: name, SKU, picture address, selling and purchase price, unit and
// minimum stock. The form never writes stock: a new product starts at 0 and only postings, returns,
// restores and imports move it.
class AddProductScreen : public QWidget
{
    Q_OBJECT

public:
    static const QStringList &units();

    explicit AddProductScreen(PurchaseSalesController &shop, std::optional<Product> product = std::nullopt,
                              QWidget *parent = nullptr);
    // The route's page: "productId" names the product to edit; none, or an id that is no longer an
    // active product, opens a new-product form.
    static AddProductScreen *fromRouteArguments(const QVariantMap &arguments, PurchaseSalesController &shop);

    bool isEditing() const { return m_product.has_value(); }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *skuField() const { return m_sku; }
    QLineEdit *imageField() const { return m_image; }
    QLineEdit *sellingField() const { return m_selling; }
    QLineEdit *purchaseField() const { return m_purchase; }
    QLineEdit *minimumField() const { return m_minimum; }
    QComboBox *unitBox() const { return m_unit; }
    QPushButton *saveButton() const { return m_save; }
    ImagePreview *imagePreview() const { return m_preview; }
    // The margin box, shown while both prices read as numbers.
    QFrame *marginBox() const { return m_marginBox; }
    QString marginText() const;
    // The message under a field ("" while it passes).
    QString errorOf(const QLineEdit *field) const;

    // Checks every field; on success closes the form and hands the values to the controller.
    void save();

private:
    // Construction steps, top to bottom.
    void buildTitleBar(QVBoxLayout *outer, const QColor &accent);
    QLineEdit *makeField(const QString &name, const QString &hint, bool numeric);
    void addField(QVBoxLayout *into, const QString &label, QLineEdit *field);
    void buildIdentityFields(QVBoxLayout *column, const QColor &accent);
    void buildPriceFields(QVBoxLayout *column);
    void buildCurrentStockBox(QVBoxLayout *column);
    void buildStockFields(QVBoxLayout *column);
    void fillFromProduct();

    void updateMargin();
    bool validate();

    PurchaseSalesController *m_controller;
    std::optional<Product> m_product;
    TitleBar *m_titleBar;
    QPushButton *m_save;
    QLineEdit *m_name;
    QLineEdit *m_sku;
    QLineEdit *m_image;
    ImagePreview *m_preview;
    QLineEdit *m_selling;
    QLineEdit *m_purchase;
    QLineEdit *m_minimum;
    QComboBox *m_unit;
    QFrame *m_marginBox;
    QLabel *m_margin;
    QHash<const QLineEdit *, QLabel *> m_errors;
    bool m_saved = false;
};
