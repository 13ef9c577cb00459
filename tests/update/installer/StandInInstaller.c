/* Stands in for a release's installer: writes its arguments into "installed" in the home folder. */

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main (int argc, char** argv)
{
    FILE* record = chdir (getenv ("HOME")) == 0 ? fopen ("installed", "a") : NULL;

    for (int i = 1; record != NULL && i < argc; ++i)
        fprintf (record, "%s\n", argv[i]);

    return record != NULL ? fclose (record) : 1;
}
