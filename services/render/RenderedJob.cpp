/*
 * Runs one job as a raw print document: it opens the printer, starts the document and page, loads
 * the SCP manager, lets it work, then closes everything in reverse order. Kinds 1 to 3 draw a page
 * between BeginJob and EndJob, while kind 4 only stores and applies alignment values. A failed
 * step before the document ends throws to the outer handler, which undoes what was opened and
 * returns FALSE.
 */
#include <windows.h>
#include <winspool.h>

#include "page/HostServicesPage.h"
#include "render/PagePrograms.h"
#include "resources/ResourceIds.h"
#include "support/ExceptSetLastErr.h"

namespace {

[[noreturn]] void FailJob() { RaiseLastError(ERROR_INVALID_DATA); }

}  // namespace

BOOL CHostServicesPage::RunRenderedJob(unsigned kind)
{
    try {
        jobPrinter = nullptr;
        if (kind == 4) {
            // Stored before the job runs, and whether or not the store works:
            // the job itself does not depend on it.
            PRINTER_DEFAULTSW administer = {nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
            // Writing printer data needs administer access, so it gets its own handle; the job's
            // handle below asks for default access and works for users without that right.
            HANDLE settings = nullptr;
            if (OpenPrinterW(printerName, &settings, &administer) && settings) {
                SetPrinterDataW(settings, const_cast<wchar_t*>(L"Y Alignment"), REG_DWORD,
                                reinterpret_cast<BYTE*>(&alignment.setA[0]), sizeof(alignment.setA[0]));
                ClosePrinter(settings);
            }
        }

        HANDLE printer = nullptr;
        if (!OpenPrinterW(printerName, &printer, nullptr) || !printer)
            FailJob();
        // From here on the outer handler owns the cleanup, because it closes the printer only when
        // jobPrinter is set.
        jobPrinter = printer;
        fileLoader.printer = jobPrinter;

        wchar_t documentName[64];
        LoadJobName(resources, IDS_DOC_MAINTENANCE, documentName);
        wchar_t outputFile[] = L"";
        wchar_t dataType[] = L"RAW";
        DOC_INFO_1W document = {documentName, outputFile, dataType};
        if (!StartDocPrinterW(jobPrinter, 1, reinterpret_cast<BYTE*>(&document)))
            FailJob();
        if (!StartPagePrinter(jobPrinter))
            FailJob();
        if (!LoadScpManager() || !scpManager)
            FailJob();

        // A program that stops early still ends its job and its page.
        switch (kind) {
        case 1:
        case 2:
        case 3: {
            IScpManager* manager = scpManager;
            manager->BeginJob();
            // The inner block pairs EndJob with BeginJob even when drawing throws. Leaving its
            // scope destroys the planes and glyph images before EndJob runs on either path.
            try {
                // The line buffers and glyph images serve the whole job.
                PlaneSet planes;
                GlyphImages glyphs(resources);
                if (kind == 1)
                    RenderThreeSetPage(manager, planes, glyphs);
                else if (kind == 2)
                    RenderTwoSetPage(manager, planes, glyphs);
                else
                    RenderAccuracyPage(manager, planes);
            } catch (...) {
                manager->EndJob();
                throw;
            }
            manager->EndJob();
            // Applied only once the drawing job has ended, and not reached if drawing threw.
            if (kind == 3)
                ApplyAlignmentValues(manager, alignment);
            break;
        }
        case 4:
            ApplyAlignmentValues(scpManager, alignment);
            break;
        default:
            break;
        }

        if (!EndPagePrinter(jobPrinter))
            FailJob();
        // The result is kept because the handle must still be closed; a failure here is returned
        // without passing through the handler below.
        BOOL ended = EndDocPrinter(jobPrinter);
        ClosePrinter(jobPrinter);
        jobPrinter = nullptr;
        fileLoader.printer = nullptr;
        return ended;
    } catch (...) {
        if (jobPrinter) {
            EndPagePrinter(jobPrinter);
            EndDocPrinter(jobPrinter);
            ClosePrinter(jobPrinter);
        }
        jobPrinter = nullptr;
        fileLoader.printer = nullptr;
        // Only the failure path unloads the manager; after a success it stays loaded.
        UnloadScpManager();
        // Neither the clean-up nor the run-time library may hide why the job failed.
        RestoreLastError();
        return FALSE;
    }
}
