/*
 * Checks that documentsFolder() answers the temporary folder while a TempDocumentsFolder lives,
 * and the platform's Documents folder once it has gone.
 */
#include "core/documents_folder.h"
#include "support/temp_documents.h"

#include <QStandardPaths>

TEST(DocumentsFolder, EnvironmentOverridesThePlatformFolder)
{
    {
        TempDocumentsFolder docs;
        EXPECT_EQ(documentsFolder(), docs.path());
    }
    EXPECT_EQ(documentsFolder(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}
