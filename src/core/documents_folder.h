#pragma once

#include <QString>

// The folder that holds the database file, backups and invoices: the platform's documents folder,
// or the folder named by TOLVEN_DOCUMENTS_DIR (tests and portable use).
QString documentsFolder();
