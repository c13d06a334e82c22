/*
 * Runs the contacts and normalize-phone subcommands as separate processes and compares their exit
 * codes and exact output. Both turn numbers into international form with the help of --region, so
 * the same London number must give the same handle from a card and from the command line.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using ostrel::test::runKit;
using ostrel::test::TempDir;

namespace {

TEST(KitContacts, ListsHandlesInOrderWithNameCardAndPhoto)
{
    TempDir temp;
    ostrel::test::writeFile(temp / "c.vcf",
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Ann\r\nUID:ann\r\nTEL:020 7946 0958\r\n"
                            "EMAIL:Ann@Example.com\r\nPHOTO;ENCODING=b:QUFB\r\nEND:VCARD\r\n"
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nORG:Acme\r\nUID:acme\r\nTEL:+1 415 555 0132\r\nEND:VCARD\r\n");
    const auto run = runKit({"contacts", (temp / "c.vcf").string(), "--region", "GB"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Lines are sorted by handle, not by card: "+1" comes before "+4", and "+" before letters, so
    // the second card is listed first. Ann's card gives one line for her number and one for her
    // lowercased address.
    EXPECT_EQ(run.out,
              "{\"handle\":\"+14155550132\",\"name\":\"Acme\",\"contactID\":\"acme\",\"hasPhoto\":false}\n"
              "{\"handle\":\"+442079460958\",\"name\":\"Ann Doe\",\"contactID\":\"ann\",\"hasPhoto\":true}\n"
              "{\"handle\":\"ann@example.com\",\"name\":\"Ann Doe\",\"contactID\":\"ann\",\"hasPhoto\":true}\n");
}

TEST(KitContacts, RefusesWhatIsNotAContactsFile)
{
    TempDir temp;
    const auto folder = runKit({"contacts", temp.path().string()});
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_EQ(folder.err, "The contacts file " + temp.path().string() + " is not a regular file.\n");
    EXPECT_EQ(runKit({"contacts"}).exitCode, 2);
}

TEST(KitNormalizePhone, PrintsTheHandleOrNone)
{
    EXPECT_EQ(runKit({"normalize-phone", "020 7946 0958", "--region", "GB"}).out, "+442079460958\n");
    // The leading 8 is the Russian trunk prefix, which +7 replaces.
    EXPECT_EQ(runKit({"normalize-phone", "8 912 345-67-89", "--region", "RU"}).out, "+79123456789\n");
    EXPECT_EQ(runKit({"normalize-phone", "555-013", "--region", "US"}).out, "none\n");
    EXPECT_EQ(runKit({"normalize-phone", "--region", "US"}).exitCode, 2);
}

}  // namespace
