// CServicesPage members (page/ServicesPage.h): HasTaskParts and the checks of each part a task takes from the driver.
#include <cwchar>

#include "page/ServicesPage.h"
#include "page/TaskParts.h"
#include "render/PageKind.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "spool/StreamPackets.h"
#include "support/Trace.h"

namespace {

// The part's id as the user is told it.
void NoteMissingPart(CServicesPage& page, int id, bool found)
{
    wchar_t text[16];
    swprintf(text, 16, L"%d", id);
    page.NoteFailure(FailureKind::ResourcesIncomplete, found ? ERROR_INVALID_DATA : ERROR_RESOURCE_NAME_NOT_FOUND,
                     text);
    SetLastError(found ? ERROR_INVALID_DATA : ERROR_RESOURCE_NAME_NOT_FOUND);
}

}  // namespace

bool CServicesPage::HasTaskParts(const TaskParts& parts, HANDLE printer)
{
    for (int id : parts.dialogs) {
        if (id == 0)
            break;
        if (!HasTaskDialog(id))
            return false;
    }
    for (int id : parts.streams) {
        if (id == 0)
            break;
        DWORD size = 0;
        if (!LoadWholeStream(id, &size))
            return false;
    }
    for (int id : parts.kinds) {
        if (id == 0)
            break;
        if (!LoadPageKind(id))
            return false;
    }
    return !parts.loadRenderer || parts.loadRenderer(*this, printer);
}

bool CServicesPage::HasTaskDialog(int templateId)
{
    if (!resources || resources->LoadDialogTemplate(templateId))
        return resources != nullptr;
    NoteMissingPart(*this, templateId, false);
    return false;
}

const void* CServicesPage::LoadWholeStream(int streamId, DWORD* size)
{
    *size = 0;
    const void* stream = resources ? resources->LoadPrinterStream(streamId, size) : nullptr;
    // A stream that is missing, empty or cut off inside a packet is not
    // sent at all: half a packet would leave the printer waiting for the
    // rest and reading the next job as its payload.
    if (stream && IsWholePacketStream(stream, *size))
        return stream;
    if (stream)
        Trace(L"printer stream %d is not a whole sequence of packets (%lu bytes)", streamId, *size);
    NoteMissingPart(*this, streamId, stream != nullptr);
    return nullptr;
}

const BYTE* CServicesPage::LoadPageKind(int kindId)
{
    DWORD size = 0;
    const BYTE* kind =
        resources ? static_cast<const BYTE*>(resources->LoadCustomResource(kindId, RT_SERVICES_DATA, &size)) : nullptr;
    // An empty resource has no byte to read, and a kind no job knows
    // would print an empty page as if it were the one asked for.
    if (kind && size >= 1 && IsKnownPageKind(*kind))
        return kind;
    if (kind)
        Trace(L"page kind %d holds no kind from 1 to 4 (%lu bytes)", kindId, size);
    NoteMissingPart(*this, kindId, kind != nullptr);
    return nullptr;
}
