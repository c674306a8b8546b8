#pragma once
#include "support/JobFailure.h"

// Sending PML commands (and any other raw bytes) as one RAW spooler job each.
// Both return 1 on success and 0 on failure; neither raises. When given a
// failure record, a failed job says there why it failed.

// Builds the one command of PML_CLEAN or PML_PRIME and sends it as a job
// named jobName. Fails at once for any other code.
int SendPmlAction(const wchar_t* printerName, int code, const wchar_t* jobName, JobFailure* failure = nullptr);

// Sends the bytes [start, end) as one page of a RAW job named jobName
// ("Printer Service" when null). 1 when every byte was taken and the job was
// ended; a job that failed once started is aborted.
int SendRawJob(const wchar_t* printerName, const void* start, const void* end, const wchar_t* jobName,
               JobFailure* failure = nullptr);
