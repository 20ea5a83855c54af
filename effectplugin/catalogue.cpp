// The catalogue's two tables. Hosts name their rows by index, so the order is fixed.
#include "catalogue.h"

namespace mimons {
namespace {

enum Family : uint32_t { Unchanged, Robots, Flangers, SpeakerChanges, Caricatures, Choruses, ThroatEffects, EchoRooms };

constexpr MimeonFamilyRow families[] = {
    {"Unchanged", "The speaker's own voice"},          {"Robots", "Machines that speak on one note"},
    {"Flangers", "Hollow, sweeping, metallic voices"}, {"Speaker changes", "Somebody else, larger or smaller"},
    {"Caricatures", "Voices that nobody has"},         {"Choruses", "One speaker sounding like several"},
    {"Throat effects", "Whispers, croaks and rasps"},  {"Echo rooms", "Spaces from a tin can to a canyon"},
};

constexpr MimeonEffectRow effects[] = {
    {noEffect, Unchanged, "Unchanged", "No effect"},
    {101, Robots, "Robot 1", "A monotone of middle pitch"},
    {102, Robots, "Robot 2", "A low monotone"},
    {103, Robots, "Robot 3", "A high monotone"},
    {104, Robots, "Robot 4", "A very low monotone from a huge body"},
    {105, Robots, "Robot 5", "A monotone from a small body"},
    {106, Robots, "Robot 6", "A fairly low monotone"},
    {107, Robots, "Robot 7", "A monotone that rings like a bell"},
    {108, Robots, "Robot 8", "A monotone with a harsh buzz"},
    {109, Robots, "Robot 9", "A monotone with a deep rattle"},
    {201, Flangers, "Flanger 1", "A hollow resonance that drifts slowly"},
    {202, Flangers, "Flanger 2", "A strong resonance with a fast wobble"},
    {203, Flangers, "Flanger 3", "A bright resonance that drifts slowly"},
    {204, Flangers, "Flanger 4", "A low monotone with a hollow, drifting resonance"},
    {601, Choruses, "Chorus 1", "A monotone with a wavering double"},
    {602, Choruses, "Chorus 2", "A low monotone from a tiny body, with a wavering double"},
    {603, Choruses, "Chorus 3", "A low monotone from a tiny body, with a gently drifting double"},
    {604, Choruses, "Chorus 4", "The speaker and a wavering double"},
    {605, Choruses, "Chorus 5", "The speaker and a gently drifting double"},
    {701, ThroatEffects, "Throat 1", "A thin, hissing whisper"},
    {702, ThroatEffects, "Throat 2", "A whisper"},
    {703, ThroatEffects, "Throat 3", "A croak that jumps between two notes"},
    {704, ThroatEffects, "Throat 4", "A rough growl"},
    {705, ThroatEffects, "Throat 5", "A metallic rasp"},
    {301, EchoRooms, "Echo 1", "A bare room"},
    {302, EchoRooms, "Echo 2", "A canyon"},
    {303, EchoRooms, "Echo 3", "A tin can"},
    {304, EchoRooms, "Echo 4", "One distant wall"},
    {305, EchoRooms, "Echo 5", "A cavern"},
    {501, Caricatures, "Caricature 1", "A tiny creature with a deep voice"},
    {502, Caricatures, "Caricature 2", "A large creature with a squeaky voice"},
    {503, Caricatures, "Caricature 3", "A small creature with a squeaky voice"},
    {504, Caricatures, "Caricature 4", "A tiny creature that drones"},
    {401, SpeakerChanges, "Speaker 1", "Much larger and much deeper"},
    {402, SpeakerChanges, "Speaker 2", "Larger and deeper"},
    {403, SpeakerChanges, "Speaker 3", "A little larger, at nearly the same pitch"},
    {404, SpeakerChanges, "Speaker 4", "Smaller and higher"},
    {405, SpeakerChanges, "Speaker 5", "Much smaller and much higher"},
    {406, SpeakerChanges, "Speaker 6", "Old and trembling"},
};

} // namespace

std::span<const MimeonFamilyRow> familyRows()
{
    return families;
}

std::span<const MimeonEffectRow> effectRows()
{
    return effects;
}

} // namespace mimons
