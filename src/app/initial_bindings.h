#pragma once

class OnlineBackupService;
class UnifiedImportExportController;

// The start-up: the controllers and services that live for the whole run, each built over the ones
// it uses, and the reactions between them.
struct StateHolderBinder
{
    // Registers them in their order and binds them; run once at start-up.
    static void dependencies();
    // The ordered reloads after a bulk rewrite (BookReloader). Once per process; dependencies() runs
    // it.
    static void bindReloads();
    // The automatic upload: an entry committed in a book asks `backup` whether an upload is due
    // (OnlineBackupService::triggerAutoBackup), and an upload due runs on `importExport`. Holds
    // while both live; dependencies() binds the registered pair.
    static void bindAutomaticUpload(OnlineBackupService &backup, UnifiedImportExportController &importExport);
};
