import { getDatabase } from './database';

export async function isOnboardingCompleted(): Promise<boolean> {
  const database = await getDatabase();
  const rows = await database.select<{ onboarding_completed: unknown }>(
    'SELECT onboarding_completed FROM app_settings WHERE id = 1',
  );
  return Number(rows[0]?.onboarding_completed ?? 0) === 1;
}

export async function markOnboardingCompleted(): Promise<void> {
  const database = await getDatabase();
  await database.execute('UPDATE app_settings SET onboarding_completed = 1 WHERE id = 1');
}
