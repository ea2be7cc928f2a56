// Starting data of the fake ElevenLabs service: models, own voices and a shared
// library, in the service's wire shapes (snake_case fields).

const LANGS = [
  { language_id: 'de', name: 'German' },
  { language_id: 'en', name: 'English' },
  { language_id: 'fr', name: 'French' },
  { language_id: 'tr', name: 'Turkish' },
];

function model(model_id, name, mult, max, tts, sts, langs = LANGS) {
  return {
    model_id,
    name,
    description: `${name}: a model of the fake service.`,
    can_do_text_to_speech: tts,
    can_do_voice_conversion: sts,
    can_use_style: true,
    can_use_speaker_boost: true,
    model_rates: { character_cost_multiplier: mult, cost_discount_multiplier: 1 },
    max_characters_request_free_user: Math.min(max, 2500),
    max_characters_request_subscribed_user: max,
    maximum_text_length_per_request: max,
    token_cost_factor: 1,
    languages: langs,
  };
}

export function defaultModels() {
  return [
    model('eleven_multilingual_v2', 'Eleven Multilingual v2', 1, 10000, true, false),
    model('eleven_flash_v2_5', 'Eleven Flash v2.5', 0.5, 40000, true, false),
    model('eleven_v3', 'Eleven v3', 1, 5000, true, false),
    model('eleven_multilingual_sts_v2', 'Eleven Multilingual v2 (STS)', 1, 10000, false, true),
    model('eleven_english_sts_v2', 'Eleven English v2 (STS)', 1, 10000, false, true, [LANGS[1]]),
  ];
}

export const PREVIEW_ORIGIN = 'https://storage.elevenlabs.test';

function previewUrl(id) {
  return `${PREVIEW_ORIGIN}/previews/${encodeURIComponent(id)}.mp3`;
}

export const SETTINGS = { stability: 0.5, similarity_boost: 0.75, style: 0, use_speaker_boost: true, speed: 1 };

export function ownVoice(voice_id, name, category, labels, description = '') {
  return {
    voice_id,
    name,
    category,
    labels,
    description,
    preview_url: previewUrl(voice_id),
    settings: { ...SETTINGS },
    verified_languages: [{ language: labels.language || 'en', model_id: 'eleven_multilingual_v2', accent: labels.accent || '' }],
  };
}

export function defaultVoices() {
  return [
    ownVoice('vAnnaDe01', 'Anna', 'premade', { gender: 'female', age: 'young', accent: 'german', language: 'de', use_case: 'narrative_story' }, 'Warm und klar'),
    ownVoice('vBernd02', 'Bernd', 'premade', { gender: 'male', age: 'middle_aged', accent: 'german', language: 'de', use_case: 'advertisement' }, 'Tief, ruhig'),
    ownVoice('vClone03', 'Meine Stimme', 'cloned', { language: 'de' }, 'Geklont'),
  ];
}

const GENDERS = ['female', 'male', 'neutral'];
const AGES = ['young', 'middle_aged', 'old'];
const LANGUAGES = ['de', 'en', 'tr', 'fr', 'es'];
const USES = ['narrative_story', 'conversational', 'characters_animation', 'social_media', 'advertisement', 'informative_educational'];

// A shared library of `n` voices with every filter value represented.
export function defaultLibrary(n = 75) {
  return Array.from({ length: n }, (_, i) => {
    const language = LANGUAGES[i % LANGUAGES.length];
    return {
      public_owner_id: `owner${i % 7}`,
      voice_id: `lib${String(i).padStart(3, '0')}`,
      name: `Bibliothek ${i}`,
      gender: GENDERS[i % 3],
      age: AGES[i % AGES.length],
      accent: language === 'de' ? 'standard' : 'american',
      language,
      locale: `${language}-${language.toUpperCase()}`,
      use_case: USES[i % USES.length],
      descriptive: i % 2 ? 'calm' : 'energetic',
      category: 'professional',
      description: `Stimme Nummer ${i} aus der Bibliothek`,
      preview_url: previewUrl(`lib${i}`),
      date_unix: 1760000000 + i * 3600,
      usage_character_count_1y: (n - i) * 1000,
      cloned_by_count: i * 3,
      free_users_allowed: true,
      featured: i < 5,
      verified_languages: [{ language, model_id: 'eleven_multilingual_v2', accent: '' }],
    };
  });
}

// An account of `n` own voices, the first three of them the default ones.
export function manyVoices(n) {
  const more = Array.from({ length: Math.max(0, n - 3) }, (_, i) => ownVoice(`vMany${String(i).padStart(5, '0')}`,
    `Stimme ${i}`, i % 4 ? 'cloned' : 'premade', { gender: GENDERS[i % 3], age: AGES[i % 3], language: LANGUAGES[i % 5], use_case: USES[i % 6] }, `Beschreibung ${i}`));
  return [...defaultVoices(), ...more].slice(0, n);
}
