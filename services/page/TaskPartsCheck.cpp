// CServicesPage members (page/ServicesPage.h): HasTaskParts and the checks of each part a task takes from the driver.
#include "page/ServicesPage.h"
#include "page/TaskParts.h"
#include "render/PageKind.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"
#include "spool/StreamPackets.h"
#include "support/Trace.h"

namespace {

// The pattern step prints a page of patterns, the check step the check page.
bool IsKindOfItsStep(int kindId, BYTE kind)
{
    switch (kindId) {
    case IDR_KIND_ALIGNMENT:
        return kind == static_cast<BYTE>(PageKind::ThreeSetPage) || kind == static_cast<BYTE>(PageKind::TwoSetPage);
    case IDR_KIND_ACCURACY:
        return kind == static_cast<BYTE>(PageKind::AccuracyPage);
    default:
        return false;
    }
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
    // A damaged template is noted by the check itself.
    const TemplateCheck check = CheckTaskTemplate(templateId);
    if (check == TemplateCheck::Missing)
        NoteResourceFailure(templateId, ERROR_RESOURCE_NAME_NOT_FOUND);
    return check == TemplateCheck::Whole;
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
    NoteResourceFailure(streamId, stream ? ERROR_INVALID_DATA : ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

const BYTE* CServicesPage::LoadPageKind(int kindId)
{
    DWORD size = 0;
    const BYTE* kind =
        resources ? static_cast<const BYTE*>(resources->LoadCustomResource(kindId, RT_SERVICES_DATA, &size)) : nullptr;
    // An empty resource has no byte to read, a kind no job knows would print
    // an empty page as if it were the one asked for, and a kind of another
    // step would print the wrong page, or send and store values never chosen.
    if (kind && size >= 1 && IsKindOfItsStep(kindId, *kind))
        return kind;
    if (kind)
        Trace(L"page kind %d holds no kind its step prints (%lu bytes)", kindId, size);
    NoteResourceFailure(kindId, kind ? ERROR_INVALID_DATA : ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}
