import { useI18n } from '../../i18n';
import type { SubjectArea } from '../data/subjectAreas';
import { fieldClassName, labelClassName } from './fieldStyles';

export interface DeckFieldsProps {
  name: string;
  description: string;
  subjectAreaId: string;
  subjectAreas: SubjectArea[];
  descriptionPlaceholder: string;
  onNameChange: (name: string) => void;
  onDescriptionChange: (description: string) => void;
  onSubjectAreaChange: (areaId: string) => void;
}

/** Name, subject area and description, as the create and the edit dialog both ask for them. */
export function DeckFields(props: DeckFieldsProps) {
  const { t } = useI18n();
  return (
    <>
      <label htmlFor="deck-name" className={labelClassName}>
        {t('decks.subjectAreas.deckName')}
        <input
          id="deck-name"
          autoFocus
          value={props.name}
          onChange={(event) => props.onNameChange(event.target.value)}
          placeholder={t('decks.subjectAreas.deckNamePlaceholder')}
          className={fieldClassName}
        />
      </label>
      <label htmlFor="deck-subject-area" className={labelClassName}>
        {t('decks.subjectAreas.field')}
        <select
          id="deck-subject-area"
          value={props.subjectAreaId}
          onChange={(event) => props.onSubjectAreaChange(event.target.value)}
          className={fieldClassName}
        >
          <option value="">{t('decks.subjectAreas.none')}</option>
          {props.subjectAreas.map((area) => (
            <option key={area.id} value={area.id}>
              {area.name}
            </option>
          ))}
        </select>
      </label>
      <label htmlFor="deck-description" className={labelClassName}>
        {t('decks.subjectAreas.description')}
        <textarea
          id="deck-description"
          rows={4}
          value={props.description}
          onChange={(event) => props.onDescriptionChange(event.target.value)}
          placeholder={props.descriptionPlaceholder}
          className={`${fieldClassName} resize-none`}
        />
      </label>
    </>
  );
}
