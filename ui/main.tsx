import { StrictMode, useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { Database } from './platform';

// Proves the road from page to host until the application frame takes over.
function StartupCheck() {
  const [status, setStatus] = useState('…');
  useEffect(() => {
    Database.load('sqlite:tavori-learn.db')
      .then((db) => db.select<{ ok: number }>('SELECT 1 AS ok'))
      .then((rows) => setStatus(rows[0]?.ok === 1 ? 'database ready' : 'unexpected answer'))
      .catch((error) => setStatus(`database failed: ${String(error)}`));
  }, []);
  return (
    <main style={{ padding: 32 }}>
      <h1>TAVORI Zirer</h1>
      <p data-testid="startup-status">{status}</p>
    </main>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <StartupCheck />
  </StrictMode>,
);
