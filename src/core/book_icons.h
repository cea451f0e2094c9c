#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// Every line icon of the application, one drawing a meaning, on a 24-unit grid so that it follows
// the theme's colours and stays sharp on screen and in a PDF. It lives beside the controllers so
// that the headless core (the invoice page, the tabs and cards a controller names) can use it;
// the screens reach it through BookTheme, which caches the pixmaps.
enum class BookIcon
{
    Add,
    AddCircle,
    Amount,
    Apps,
    Arrow,
    ArrowDown,
    ArrowUp,
    Back,
    Backup,
    Badge,
    Book,
    BookFilled,
    BrokenImage,
    Business,
    Calendar,
    Category,
    Chat,
    Check,
    ChevronDown,
    ChevronLeft,
    ChevronRight,
    ChevronUp,
    Clear,
    Clock,
    Close,
    Contacts,
    DefaultMark,
    Delete,
    Download,
    DragHandle,
    Edit,
    Error,
    Exit,
    Export,
    File,
    History,
    Image,
    Import,
    Info,
    Install,
    Location,
    Loss,
    Mail,
    Money,
    More,
    NotDefaultMark,
    Notes,
    Pdf,
    People,
    PeopleOutline,
    Percent,
    Person,
    PersonOff,
    PersonOutline,
    Phone,
    Play,
    Preview,
    Product,
    Profit,
    Purchase,
    Receipt,
    Return,
    ReturnBold,
    Sale,
    Search,
    Settings,
    Share,
    Shield,
    Star,
    Store,
    StoreFilled,
    Supplier,
    SupplierOutline,
    Tag,
    Transfer,
    Update,
    Upload,
    Wallet,
    Warning,
};

namespace BookIcons {

// Draws `icon` centred in `rect` (the largest square that fits) in `color`.
void paint(QPainter &painter, BookIcon icon, const QRectF &rect, const QColor &color);

} // namespace BookIcons
