/*
 * Turns draws from the caller's Rng into message texts and numbers, largely by picking entries
 * from constant tables and joining them. In messageText one roll selects a form and the smaller
 * functions supply parts; sensitiveText does the like for a kind its caller names, with luhnNumber
 * and iban working out check digits. The Rng is the only changing state, so the order of draws
 * fixes the output for a seed. Table sizes and entry order matter as well, since the same draw
 * would land on another entry. personName and companyName work from an index and draw nothing.
 */
#include "tools/sampledb/SampleText.h"

#include <array>
#include <cstdio>

namespace ostrel::sample {
namespace {

constexpr std::string_view shortReplies[] = {
    "ok", "Ok!", "k", "yes", "Yep", "no", "Nope", "lol", "LOL", "haha", "hahaha", "omg", "Thanks!",
    "Thank you so much", "thx", "np", "Sure", "Sounds good", "Sounds good!", "Perfect", "Great",
    "Cool", "Nice!", "Wow", "Really?", "What?", "Why?", "When?", "Where are you?", "On my way",
    "omw", "Here", "I'm outside", "Running late", "5 min", "brb", "Call me", "Can't talk now",
    "Love you", "Miss you", "Good night", "Good morning!", "Morning ☀️", "Night 🌙", "Same",
    "Agreed", "Exactly", "True", "Fair enough", "Maybe", "Not sure", "Let me check",
    "Will do", "Done", "Got it", "Noted", "Yikes", "Ugh", "Congrats!!", "Happy birthday! 🎂",
    "👍", "👍🏽", "😂", "😂😂😂", "❤️", "🙏", "🙏🏻", "🎉", "😍", "🤣", "😅", "🥲", "🫶🏾", "👀",
    "✅", "💯", "🔥", "😮‍💨", "Okay 👌", "sure thing", "see you soon", "ttyl", "idk", "ikr",
    "Fine.", "Hmm", "Oh no", "Oh nice", "Wait what", "No way!", "Amazing", "Shut up 😂",
};

// No entry ends in punctuation, because messageText adds what follows: a comma, an exclamation
// mark or a plain space.
constexpr std::string_view openers[] = {
    "Hey", "Hi", "Hey you", "Hiya", "Yo", "Hello", "So", "Btw", "Quick question", "Guess what",
    "Ok so", "Listen", "Honestly", "Also", "Oh and", "Sorry", "Just saw this", "Update",
};

// Many entries start in lower case so that they can follow an opener; messageText raises the first
// letter when its single-sentence form uses one without an opener.
constexpr std::string_view sentences[] = {
    "are you free this weekend?",
    "do you want to grab dinner on Friday?",
    "I just got home.",
    "the train is delayed again.",
    "can you pick up milk on the way back?",
    "I left my keys at your place I think.",
    "did you see the game last night?",
    "the kids are finally asleep.",
    "my flight lands at 6:40 tomorrow.",
    "I'll be there in ten minutes.",
    "can we move the call to 3?",
    "the meeting ran over, sorry!",
    "what time does the movie start?",
    "I'm at the store, need anything?",
    "mum says hi.",
    "the package arrived today.",
    "did you book the restaurant?",
    "I'm so tired today.",
    "it's snowing here!",
    "traffic is terrible on the bridge.",
    "let me know when you're home.",
    "I found the recipe you asked about.",
    "the dog ate my sandwich again.",
    "we need to talk about the trip.",
    "are we still on for tomorrow?",
    "I can't believe it's already March.",
    "the doctor said everything looks fine.",
    "can you send me the photos from Saturday?",
    "I'm thinking tacos tonight.",
    "don't forget the dentist at 9.",
    "happy anniversary to you both!",
    "the heating is broken again.",
    "I got the job!!",
    "I'll call you after work.",
    "the concert was unbelievable.",
    "we're out of coffee.",
    "remind me to water the plants.",
    "the landlord finally fixed the sink.",
    "is Grandma coming for lunch?",
    "I'm parked on the corner.",
};

// Neighbouring entries continue one another, and longText takes a run of them. Keep related
// sentences together when adding to the table.
constexpr std::string_view paragraphSentences[] = {
    "So I finally talked to my manager about the project and it went better than I expected.",
    "She said we can push the deadline to the end of the month if the client agrees.",
    "Honestly I was ready for a fight, but everyone was really reasonable about it.",
    "Anyway, the apartment viewing is on Thursday at five, and I'd love a second opinion.",
    "The kitchen is small but the light in the living room is amazing.",
    "Rent is a bit more than we planned, though it includes parking and the gym.",
    "I keep thinking about what you said last week and I think you're right.",
    "It's not worth staying somewhere that makes me miserable every single Monday.",
    "We drove up the coast on Saturday and stopped at that little fish place you recommended.",
    "The chowder was incredible and the kids loved watching the boats come in.",
    "On the way back the car started making a weird noise, so it's at the garage now.",
    "They think it's the alternator, which apparently is not cheap.",
    "Mum's surgery went well and she's already complaining about the hospital food.",
    "The nurses said she can probably come home on Wednesday.",
    "I'll stay with her for the first few days until she's steady on her feet.",
    "If you can come by on the weekend that would really cheer her up.",
    "I'm making a list for the camping trip: tent, stove, the big cooler, headlamps.",
    "Can you check whether the sleeping bags are still in your garage?",
    "The forecast says rain on Friday but clear skies after that.",
    "I read the book you lent me in two nights, I could not put it down.",
    "The ending made me so angry and then I realised it was perfect.",
    "We should start a tiny book club, just the three of us.",
};

// Places carry no preposition, since messageText writes "Meet at " in front of them.
constexpr std::string_view places[] = {"the cafe", "the station", "Luigi's", "the park", "the gym",
                                       "the office", "the airport", "school", "the library", "the market"};
// Times bring their own preposition where they need one, giving "Meet at the gym at 7?".
constexpr std::string_view times[] = {"at 7", "at noon", "around 6:30", "after lunch", "tomorrow morning",
                                      "on Sunday", "tonight", "next week", "in an hour", "at 8:15"};

// An entry can hold several code points, such as a base emoji with a skin tone or a sequence held
// together by joiners. Copy entries whole: cutting one by bytes or code points yields a different
// emoji or broken text.
constexpr std::string_view emojis[] = {
    "😀", "😂", "🤣", "😊", "😍", "😘", "😎", "🤔", "😴", "😭", "😡", "🥳", "🤯", "🙈", "💪", "👏",
    "🙌", "👋", "🤞", "✌️", "❤️", "💔", "✨", "🎉", "🍕", "🍷", "☕", "🌮", "🐶", "🐱", "🌧️", "☀️",
    "⚽", "🚗", "✈️", "🏠", "📸", "🎶", "🔥", "💯",
    // Skin tones.
    "👍🏻", "👍🏼", "👍🏽", "👍🏾", "👍🏿", "👋🏽", "🙏🏾", "💪🏼", "🤝🏿", "👌🏻",
    // Joined sequences and flags.
    "👨‍👩‍👧‍👦", "👩‍❤️‍👨", "🏳️‍🌈", "🏳️‍⚧️", "❤️‍🔥", "🧑‍💻", "👩🏽‍🍳", "🧑🏿‍🚀", "😶‍🌫️", "🐻‍❄️",
    "🇺🇸", "🇬🇧", "🇭🇺", "🇩🇪", "🇯🇵",
};

constexpr std::string_view customTapbacks[] = {"🔥", "🥹", "👍🏽", "🫠", "😭", "🙏🏼", "💀", "🤌", "👀", "🫡",
                                               "❤️‍🩹", "🧑‍🍳"};

// Covers accented Latin, Cyrillic, Greek, Chinese, Japanese, Korean and Devanagari, and also
// Arabic and Hebrew, which run from right to left.
constexpr std::string_view foreign[] = {
    "Bis morgen! Schlaf gut.",
    "Kannst du mir bitte die Adresse schicken?",
    "¿Qué hora es la cena? Llego un poco tarde.",
    "¡Feliz cumpleaños, mi amor! 🎂",
    "On se retrouve devant la gare à 18 h ?",
    "Merci beaucoup, c'était délicieux !",
    "Szia! Holnap ráérsz egy kávéra?",
    "Köszönöm szépen, nagyon kedves vagy.",
    "明日の会議は10時からです。",
    "ありがとう！また連絡するね。",
    "Привет! Как дела?",
    "Спасибо, увидимся завтра.",
    "我们明天见面吧。",
    "Ci vediamo sabato al mare?",
    "Obrigado pela ajuda ontem!",
    "Tot straks, ik ben onderweg.",
    "Γεια σου! Τι κάνεις;",
    "مرحبا، كيف حالك؟",
    "שבת שלום!",
    "नमस्ते, कल मिलते हैं।",
    "안녕하세요! 내일 봐요.",
    "Dziękuję, do zobaczenia!",
};

constexpr std::string_view linkHosts[] = {"www.example.com", "news.example.org", "shop.example.net",
                                          "maps.example.com", "video.example.com", "blog.example.org"};
// Entries have no leading slash, because linkUrl writes the one between host and path.
constexpr std::string_view linkPaths[] = {"article/2023/best-pasta-recipes", "watch?v=dQw4w9WgXcQ",
                                          "p/handmade-ceramic-mug-set", "place/Golden+Gate+Park",
                                          "2022/05/our-trip-to-lisbon", "events/summer-festival?ref=share",
                                          "listing/3-bed-house-with-garden", "tickets/8831"};

constexpr std::string_view transcriptions[] = {
    "Hey it's me, call me back when you get a chance",
    "I'm just leaving now so I'll be there in about twenty minutes",
    "Can you grab some bread on the way home? Thanks",
    "Happy birthday! Hope you're having the best day, love you",
    "So I talked to Sam and he said Saturday works.\nLet me know if that's OK for you",
    "Running a bit late, the train is stuck outside the station",
    "Just wanted to say good luck tomorrow, you've got this",
    "Okay so the address is 42 Harbour Street, it's the blue door",
};

constexpr std::string_view captions[] = {"Look at this!", "Guess where I am", "The view from here",
                                         "New haircut", "Dinner 😋", "Found this at the market",
                                         "Isn't she cute", "Progress!", "From last night", "Remember this?"};

constexpr std::string_view listHeads[] = {"Shopping list:", "Things to pack:", "Todo:", "For Saturday:"};
constexpr std::string_view listItems[] = {"milk", "eggs", "bread", "sunscreen", "passport", "chargers",
                                          "call the plumber", "pay rent", "tomatoes", "birthday card",
                                          "dog food", "batteries"};

constexpr std::string_view groupNames[] = {
    "Family", "Book Club 📚", "Weekend Hikers", "Flat 4B", "Soccer Moms ⚽", "Work Lunch",
    "Cousins", "Trip to Lisbon ✈️", "Band practice", "The Usual Suspects", "Wedding planning 💍",
    "Game night 🎲", "Running club", "Neighbors", "College crew", "Secret Santa 🎁",
};

// Some names hold letters outside ASCII, in one case the first letter. The e-mail case of
// sensitiveText drops those letters.
constexpr std::string_view givenNames[] = {
    "Anna", "Ben", "Chloé", "David", "Emma", "Felix", "Grace", "Hiro", "Isabel", "Jamal", "Katarzyna",
    "Liam", "María", "Noah", "Olivia", "Pedro", "Quinn", "Rosa", "Samir", "Tamás", "Uma", "Victor",
    "Wei", "Ximena", "Yusuf", "Zoë", "Ádám", "Bea", "Carlos", "Dana", "Eszter", "Fatima", "Gabriel",
    "Hannah", "Ivan", "Julia", "Kenji", "Lucía", "Mateo", "Nadia",
};
// Includes an apostrophe, a hyphen, inner spaces and a lower-case start, so code that reads these
// names can't assume one capitalised word.
constexpr std::string_view familyNames[] = {
    "Berg", "Carter", "Dubois", "Evans", "Fischer", "García", "Hughes", "Ito", "Jensen", "Kovács",
    "López", "Müller", "Nagy", "O'Brien", "Patel", "Rossi", "Schmidt", "Tanaka", "Usman", "Varga",
    "Walsh", "Xu", "Yamamoto", "Zhang", "Nguyen", "Okafor", "Smith-Jones", "de la Cruz",
};
constexpr std::string_view companies[] = {"Northwind Traders", "Contoso Ltd", "Acme Corp", "Globex",
                                          "Initech", "Umbrella Health", "Stark & Sons, Inc.",
                                          "Blue Harbor Dental"};

constexpr std::string_view streets[] = {"Elm Street", "Maple Avenue", "Oak Lane", "Cedar Road", "Pine Court",
                                        "Lakeview Drive", "Main Street", "Sunset Boulevard"};
constexpr std::string_view cities[] = {"Springfield, IL 62704", "Portland, OR 97205", "Austin, TX 78701",
                                       "Madison, WI 53703", "Boulder, CO 80302", "Burlington, VT 05401"};

// The result is text rather than a number so that leading zeros survive: six digits may come out
// as "004217". A count of zero or less gives an empty string and draws nothing.
std::string digits(Rng& rng, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += static_cast<char>('0' + rng.below(10));
    return out;
}

// Cuts the number into space-separated groups of the given sizes. Characters beyond the sum of the
// sizes are left out, so the sizes must cover the whole number: {4, 4, 4, 4} suits 16 digits.
std::string grouped(std::string_view number, std::initializer_list<int> sizes)
{
    std::string out;
    size_t at = 0;
    for (int size : sizes) {
        if (at >= number.size())
            break;
        if (!out.empty())
            out += ' ';
        // substr stops at the end of the text, so a last group may be shorter than its size.
        out += number.substr(at, static_cast<size_t>(size));
        at += static_cast<size_t>(size);
    }
    return out;
}

std::string_view pickView(Rng& rng, auto const& items)
{
    return rng.pick(items);
}

}  // namespace

// Walks from the last digit to the first, because the Luhn rule counts positions from the right. A
// character other than a digit or a space, such as a hyphen, fails the whole text.
bool passesLuhn(std::string_view text)
{
    int sum = 0;
    int count = 0;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        if (*it == ' ')
            continue;
        if (*it < '0' || *it > '9')
            return false;
        int digit = *it - '0';
        // count advances only on digits, so spaces don't disturb which ones are doubled. A doubled
        // digit above 9 is replaced by the sum of its own digits: 8 becomes 16, then 7.
        if (count % 2 == 1) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
        ++count;
    }
    // For 4111 1111 1111 1111 the undoubled digits add 8, the seven doubled ones 14 and the
    // doubled 4 adds 8; the sum of 30 passes. At least two digits are required, so empty text and
    // a lone "0" fail although their sum is 0.
    return count > 1 && sum % 10 == 0;
}

// Fills the space between the prefix and the check digit with random digits: prefix "4" and length
// 16 take 14 of them. The prefix must be digits only, and length must leave room for it plus the
// check digit, or the result is longer than asked.
std::string luhnNumber(Rng& rng, std::string_view prefix, int length)
{
    std::string number(prefix);
    number += digits(rng, length - 1 - static_cast<int>(prefix.size()));
    // The check digit stands last and is not doubled, so the ten candidates raise the sum by 0 to
    // 9 and exactly one of them reaches a multiple of 10.
    for (char check = '0'; check <= '9'; ++check)
        if (passesLuhn(number + check))
            return number + check;
    return number + '0';  // unreachable: one check digit always fits
}

// Expects capital letters and digits without spaces. Other characters would be skipped by the
// checksum yet still be copied into the result.
std::string iban(std::string_view country, std::string_view bban)
{
    // ISO 13616: move the country code and "00" to the end, letters become 10..35, and
    // the check digits are 98 minus the remainder modulo 97.
    const std::string rearranged = std::string(bban) + std::string(country) + "00";
    // The number is too long for an integer type, so the remainder is carried along character by
    // character. It stays below 97, which keeps each step under 10,000.
    int remainder = 0;
    for (char c : rearranged) {
        if (c >= '0' && c <= '9') {
            remainder = (remainder * 10 + (c - '0')) % 97;
        } else if (c >= 'A' && c <= 'Z') {
            // A letter stands for two decimal digits, hence the factor 100 where a digit takes 10.
            // For example, W becomes 32.
            const int value = c - 'A' + 10;
            remainder = (remainder * 100 + value) % 97;
        }
    }
    char check[12];
    // The remainder is 0 to 96, so the check value is 2 to 98 and needs the zero padding: 96 gives
    // "02". For GB and WEST12345698765432 the remainder is 16, which gives 82.
    std::snprintf(check, sizeof check, "%02d", 98 - remainder);
    std::string compact = std::string(country) + check + std::string(bban);
    std::string spaced;
    // A space goes before every fourth character except the first, so a German IBAN of 22
    // characters ends in a group of two.
    for (size_t i = 0; i < compact.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            spaced += ' ';
        spaced += compact[i];
    }
    return spaced;
}

std::string shortReply(Rng& rng)
{
    return std::string(rng.pick(shortReplies));
}

std::string emoji(Rng& rng)
{
    return std::string(rng.pick(emojis));
}

std::string customTapbackEmoji(Rng& rng)
{
    return std::string(rng.pick(customTapbacks));
}

std::string linkUrl(Rng& rng)
{
    // Host and path are drawn in separate statements; inside one expression the compiler could
    // choose which draw comes first.
    const std::string_view host = rng.pick(linkHosts);
    const std::string_view path = rng.pick(linkPaths);
    return "https://" + std::string(host) + "/" + std::string(path);
}

std::string caption(Rng& rng)
{
    return std::string(rng.pick(captions));
}

std::string transcription(Rng& rng)
{
    return std::string(rng.pick(transcriptions));
}

std::string foreignText(Rng& rng)
{
    return std::string(rng.pick(foreign));
}

std::string groupName(Rng& rng)
{
    return std::string(rng.pick(groupNames));
}

// Joins 3 to 9 consecutive sentences from a random start. The table has more than 9 entries, so
// none repeats within a text.
std::string longText(Rng& rng)
{
    const int count = static_cast<int>(rng.between(3, 9));
    const size_t start = static_cast<size_t>(rng.below(std::size(paragraphSentences)));
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += (rng.chance(150'000) ? "\n\n" : " ");
        // The modulo wraps past the end: with 22 entries, start 20 and count 3 take entries 20, 21
        // and 0.
        out += paragraphSentences[(start + static_cast<size_t>(i)) % std::size(paragraphSentences)];
    }
    if (rng.chance(300'000))
        (out += ' ') += emoji(rng);
    return out;
}

std::string messageText(Rng& rng)
{
    // One roll in 0..999 picks the form, and each limit below is cumulative, so a form's share is
    // the gap to the limit before it. The single sentence covers 300 to 619, or 32 percent.
    // Changing one limit changes the share of the next form too.
    const uint64_t roll = rng.below(1000);
    if (roll < 300)
        return shortReply(rng);
    if (roll < 620) {
        std::string sentence(rng.pick(sentences));
        // In 40 percent of cases the sentence stands alone and gets a capital; a sentence that
        // starts with "I" is left as it is. Otherwise an opener goes first and the sentence keeps
        // its case, as in "Hey, the train is delayed again."
        if (rng.chance(400'000)) {
            if (sentence[0] >= 'a' && sentence[0] <= 'z')
                sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
        } else {
            const std::string_view opener = rng.pick(openers);
            const char* const joint = rng.chance(500'000) ? ", " : "! ";
            sentence = std::string(opener) + joint + sentence;
        }
        if (rng.chance(250'000))
            (sentence += ' ') += emoji(rng);
        return sentence;
    }
    if (roll < 720) {
        const std::string_view place = pickView(rng, places);
        const std::string_view time = pickView(rng, times);
        std::string text = "Meet at " + std::string(place) + " " + std::string(time) + "?";
        if (rng.chance(300'000))
            (text += ' ') += emoji(rng);
        return text;
    }
    if (roll < 800) {
        std::string text = emoji(rng);
        // The initialiser draws once, so the loop adds 0 to 2 emoji to the first, for a total of 1
        // to 3.
        for (int i = static_cast<int>(rng.below(3)); i > 0; --i)
            text += emoji(rng);
        return text;
    }
    if (roll < 850) {
        // The form is drawn before the URL, and both draws happen whichever form is returned.
        // Swapping them would change the texts a seed gives.
        const uint64_t form = rng.below(3);
        const std::string url = linkUrl(rng);
        if (form == 0)
            return url;
        if (form == 1)
            return "Have you seen this? " + url;
        return url + "\nthis is so us 😂";
    }
    if (roll < 900)
        return longText(rng);
    if (roll < 930) {
        std::string text(rng.pick(listHeads));
        const int count = static_cast<int>(rng.between(2, 5));
        const size_t first = static_cast<size_t>(rng.below(std::size(listItems)));
        // A stride of 5 shares no factor with the table's 12 entries, so the 2 to 5 items are all
        // different. From first = 10 the picks are 10, 3 and 8. Check this again if the table's
        // size changes.
        for (int i = 0; i < count; ++i)
            (text += "\n- ") += listItems[(first + static_cast<size_t>(i) * 5) % std::size(listItems)];
        return text;
    }
    if (roll < 960)
        return foreignText(rng);
    if (roll < 980) {
        const std::string_view sentence = rng.pick(sentences);
        const std::string_view reply = rng.pick(shortReplies);
        return std::string(sentence) + "\n" + std::string(reply);
    }
    const std::string_view opener = rng.pick(openers);
    const std::string_view first = rng.pick(sentences);
    const std::string_view second = rng.pick(sentences);
    return std::string(opener) + " " + std::string(first) + " " + std::string(second);
}

// Each case wraps its item in an ordinary sentence. Where a case needs several draws they go into
// named locals first, which fixes their order.
std::string sensitiveText(Sensitive kind, Rng& rng)
{
    switch (kind) {
    case Sensitive::TestCardNumber: {
        // These are fixed texts with their spacing included: three have 16 digits in fours, the
        // last has 15 digits in groups of 4, 6 and 5.
        constexpr std::string_view cards[] = {"4111 1111 1111 1111", "5555 5555 5555 4444",
                                              "4012 8888 8888 1881", "3782 822463 10005"};
        return "Card for the hotel deposit: " + std::string(rng.pick(cards)) + " exp 09/27";
    }
    case Sensitive::CardNumber: {
        // About 60 percent of the numbers start with 4 and the rest with 51, all with 16 digits;
        // half of them are then shown in groups of four.
        const bool visa = rng.chance(600'000);
        const std::string number = luhnNumber(rng, visa ? "4" : "51", 16);
        const std::string shown = rng.chance(500'000) ? grouped(number, {4, 4, 4, 4}) : number;
        return "Here's my card number for the tickets " + shown + ", CVV " + digits(rng, 3);
    }
    case Sensitive::OneTimeCode: {
        const std::string code = digits(rng, 6);
        constexpr std::string_view forms[] = {"Your verification code is ", "Your login code: ",
                                              "G-", "Use code "};
        const uint64_t form = rng.below(std::size(forms));
        std::string text = std::string(forms[form]) + code;
        // The indexes refer to positions in forms: entry 2 is "G-" and entry 3 is "Use code ".
        // Reordering that array without these tests would attach the wrong ending.
        if (form == 2)
            text += " is your verification code.";
        else if (form == 3)
            text += " to sign in. Don't share it with anyone.";
        return text;
    }
    case Sensitive::EmailAddress: {
        const PersonName name = personName(rng.below(500));
        std::string local;
        // Keeps ASCII letters only and lowers them by setting bit 0x20. The bytes of accented
        // UTF-8 letters fall outside both letter ranges whether char is signed or not, so "Chloé"
        // gives "chlo" and "Ádám" gives "dm". A name with no ASCII letter at all would fall back
        // to "kim".
        for (char c : name.given)
            if (c >= 'A' && c <= 'z' && (c <= 'Z' || c >= 'a'))
                local += static_cast<char>(c | 0x20);
        return "You can reach her at " + (local.empty() ? std::string("kim") : local) + "." + digits(rng, 2) +
               "@example.com";
    }
    case Sensitive::PhoneNumber:
        // Two random digits complete a number from 555-0100 to 555-0199, a range set aside for
        // fictional use.
        return "New number, save it: (312) 555-01" + digits(rng, 2);
    case Sensitive::StreetAddress: {
        const int64_t number = rng.between(10, 9999);
        const std::string_view street = rng.pick(streets);
        const std::string_view city = rng.pick(cities);
        return "The party is at " + std::to_string(number) + " " + std::string(street) + ", " + std::string(city);
    }
    case Sensitive::WifiPassword:
    {
        constexpr std::string_view words[] = {"BlueMoon", "Sunflower", "tacocat", "Harbor", "Quokka"};
        // The network digits, the word and the password digits are drawn in this order, one
        // statement each, before the text is put together.
        const std::string network = digits(rng, 2);
        const std::string_view word = rng.pick(words);
        const std::string number = digits(rng, 4);
        return "Wi-Fi: GuestNet-" + network + "\nPassword: " + std::string(word) + "-" + number + "!";
    }
    case Sensitive::Iban: {
        if (rng.chance(300'000))
            return "IBAN: GB82 WEST 1234 5698 7654 32, thanks!";
        // A German IBAN has 18 digits after the check digits, all drawn at random here; iban then
        // adds the matching check digits and the spaces.
        return "Send it to my account please: " + iban("DE", digits(rng, 18));
    }
    }
    // Reached only for a value outside the enumerators, since every case above returns. A new
    // Sensitive kind needs its own case or it yields an empty text.
    return {};
}

// Maps an index to a name without an Rng, so the same index gives the same person wherever it is
// used. The returned views point into string literals and stay valid for the whole run.
PersonName personName(uint64_t index)
{
    const size_t given = static_cast<size_t>(index % std::size(givenNames));
    // The quotient moves the family name on each time the given names start over. With 40 given
    // and 28 family names, index 1 gives Ben Ito (7 % 28 = 7) and index 41 gives Ben Jensen ((1 +
    // 287) % 28 = 8).
    const size_t family = static_cast<size_t>((index / std::size(givenNames) + index * 7) % std::size(familyNames));
    return {givenNames[given], familyNames[family]};
}

// Indexes past the table wrap around: with 8 entries, index 9 returns the same name as index 1.
std::string_view companyName(uint64_t index)
{
    return companies[static_cast<size_t>(index % std::size(companies))];
}

}  // namespace ostrel::sample
