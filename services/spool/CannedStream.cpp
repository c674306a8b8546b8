#include "page/ServicesPage.h"

#include <winspool.h>

#include "resources/ResourceModule.h"

int CServicesPage::PrintCannedStream(int streamId, int nameId)
{
    int result = 0;
    HANDLE printer = nullptr;
    bool endJob = false;
    try {
        if (!IsPageValid())
            return 0;
        wchar_t name[64];
        LoadJobName(resources, nameId, name);
        wchar_t outputFile[] = L"";
        wchar_t dataType[] = L"RAW";
        DOC_INFO_1W document = {name, outputFile, dataType};

        DWORD size = 0;
        const void* stream = resources->LoadPrinterStream(streamId, &size);
        if (!stream)
            return 0;
        endJob = true;

        // A printer that cannot be opened or a document that does not start
        // shows in the page and write calls, which then fail on the handle.
        OpenPrinterW(printerName, &printer, nullptr);
        StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&document));
        BOOL pageStarted = StartPagePrinter(printer);
        DWORD written = 0;
        WritePrinter(printer, const_cast<void*>(stream), size, &written);
        result = (pageStarted && written == size) ? 1 : 0;
    } catch (...) {
        result = 0;
        endJob = true;
    }
    if (endJob) {
        try {
            EndPagePrinter(printer);
            // The spooler may hand the job on only here; a job it could not
            // deliver has not reached the printer.
            if (!EndDocPrinter(printer))
                result = 0;
            ClosePrinter(printer);
        } catch (...) {
        }
    }
    return result;
}
