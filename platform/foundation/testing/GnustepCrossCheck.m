// The stand-in's tables of Foundation values and its NeXTSTEP character set, asked of GNUstep's
// Foundation: an independent
// implementation must give the platform's answer on every row, except where the row says that
// GNUstep differs, and there it must differ. A test tool only: nothing of GNUstep reaches a
// product. Exits non-zero when any row fails, naming it.
#import <Foundation/Foundation.h>

// By relative path: with the platform folder on the include path, our objc/ would stand in for
// GNU's runtime headers.
#include "../NextStepEncoding.h"
#include "FoundationValueCases.h"

#include <stdio.h>

static unsigned checked, expectedDifferences, failures;

static NSString* string(const char* utf8) { return [NSString stringWithUTF8String:utf8]; }

// One answer of one row: GNUstep differs from the platform exactly when the row says so.
static void check(int agrees, int markedDifferent, const char* what, const char* row, const char* gnustep,
                  const char* platform, const char* why) {
    ++checked;
    if (!agrees && markedDifferent) {
        ++expectedDifferences;
        return;
    }
    if (agrees && !markedDifferent) return;
    ++failures;
    if (agrees)
        printf("FAIL %s of \"%s\": GNUstep now agrees (%s), the row's mark is stale: %s\n", what, row, platform, why);
    else
        printf("FAIL %s of \"%s\": GNUstep gives %s, the table says the platform gives %s\n", what, row, gnustep,
               platform);
}

static void checkScannedValues(void) {
    char gnu[64], platform[64];
    for (size_t k = 0; k < sizeof scannedValueCases / sizeof scannedValueCases[0]; ++k) {
        const ScannedValueCase* c = &scannedValueCases[k];
        NSString* s = string(c->text);
        const unsigned marks = c->gnustepDiffers;

        long long integer = (long long)[s integerValue];
        snprintf(gnu, sizeof gnu, "%lld", integer);
        snprintf(platform, sizeof platform, "%lld", (long long)c->integerValue);
        check(integer == c->integerValue, marks & gnustepIntegerValue, "integerValue", c->text, gnu, platform, c->why);

        int int32 = [s intValue];
        snprintf(gnu, sizeof gnu, "%d", int32);
        snprintf(platform, sizeof platform, "%d", (int)c->intValue);
        check(int32 == c->intValue, marks & gnustepIntValue, "intValue", c->text, gnu, platform, c->why);

        double real = [s doubleValue];
        snprintf(gnu, sizeof gnu, "%.17g", real);
        snprintf(platform, sizeof platform, "%.17g", c->doubleValue);
        check(real == c->doubleValue, marks & gnustepDoubleValue, "doubleValue", c->text, gnu, platform, c->why);

        float single = [s floatValue];
        snprintf(gnu, sizeof gnu, "%.9g", (double)single);
        snprintf(platform, sizeof platform, "%.9g", (double)(float)c->doubleValue);
        check(single == (float)c->doubleValue, marks & gnustepDoubleValue, "floatValue", c->text, gnu, platform, c->why);

        int boolean = [s boolValue] ? 1 : 0;
        check(boolean == c->boolValue, marks & gnustepBoolValue, "boolValue", c->text, boolean ? "YES" : "NO",
              c->boolValue ? "YES" : "NO", c->why);
    }
}

static void checkComparisons(void) {
    char gnu[32], platform[32], row[256];
    for (size_t k = 0; k < sizeof compareCases / sizeof compareCases[0]; ++k) {
        const CompareCase* c = &compareCases[k];
        // Both ways round, as one answer: the row is right or wrong as a whole.
        long there = (long)[string(c->a) compare:string(c->b) options:(NSStringCompareOptions)c->options];
        long back = (long)[string(c->b) compare:string(c->a) options:(NSStringCompareOptions)c->options];
        snprintf(row, sizeof row, "%s\" with \"%s\" (options %llu)", c->a, c->b, (unsigned long long)c->options);
        snprintf(gnu, sizeof gnu, "%ld and back %ld", there, back);
        snprintf(platform, sizeof platform, "%d and back %d", c->order, -c->order);
        check(there == c->order && back == -c->order, c->gnustepDiffers != 0, "compare:options:", row, gnu, platform,
              c->gnustepDiffers);
    }
}

static void checkReplacing(void) {
    for (size_t k = 0; k < sizeof replaceCases / sizeof replaceCases[0]; ++k) {
        const ReplaceCase* c = &replaceCases[k];
        NSString* out = [string(c->text) stringByReplacingOccurrencesOfString:string(c->target)
                                                                   withString:string(c->with)];
        check([out isEqualToString:string(c->expected)], c->gnustepDiffers != 0,
              "stringByReplacingOccurrencesOfString:withString:", c->text, [out UTF8String], c->expected,
              c->gnustepDiffers);
    }
}

// GNUstep's NeXTSTEP table lacks five of the character set's points, and its two undefined ones
// decode to U+0000.
static int gnustepDecodesOtherwise(unsigned byte) {
    return byte == 0xA9 || byte == 0xAC || byte == 0xAD || byte == 0xB8 || byte == 0xB9 || byte >= 0xFE;
}

static void checkNextStepCharacters(void) {
    char gnu[32], ours[32], row[8];
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        unsigned char b = (unsigned char)byte;
        NSString* s = [[[NSString alloc] initWithBytes:&b length:1 encoding:NSNEXTSTEPStringEncoding] autorelease];
        unsigned decoded = s && [s length] == 1 ? [s characterAtIndex:0] : 0x110000;
        snprintf(row, sizeof row, "0x%02X", byte);
        snprintf(gnu, sizeof gnu, "U+%04X", decoded);
        snprintf(ours, sizeof ours, "U+%04X", (unsigned)nextStepUpperHalf[byte - 0x80]);
        check(decoded == nextStepUpperHalf[byte - 0x80], gnustepDecodesOtherwise(byte), "the NeXTSTEP character",
              row, gnu, ours, "GNUstep's table holds placeholders there");
    }
}

int main(void) {
    NSAutoreleasePool* pool = [NSAutoreleasePool new];
    checkScannedValues();
    checkComparisons();
    checkReplacing();
    checkNextStepCharacters();
    [pool release];
    printf("%u answers checked against GNUstep, %u known differences, %u failed\n", checked, expectedDifferences,
           failures);
    return failures ? 1 : 0;
}
