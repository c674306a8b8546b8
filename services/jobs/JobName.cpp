/*
 * Picks a job's document name, falling back from resource strings to a literal.
 */
#include "jobs/JobName.h"

#include <cwchar>

#include "resources/ResourceIds.h"
#include "resources/ResourceModule.h"

void LoadJobName(CResourceModule* resources, int nameId, wchar_t (&name)[64])
{
    const int capacity = 63;
    int count = 0;
    if (resources) {
        count = resources->LoadResString(static_cast<UINT>(nameId), name, capacity);
        if (count == 0)
            count = resources->LoadResString(IDS_DOC_MAINTENANCE, name, capacity);
    }
    // Also covers null resources: callers pass the array uninitialised, so it must be filled here.
    if (count == 0)
        wcscpy(name, L"Maintenance");
}
